#include "Utf8Lookout.h"

#include "Utf8Check.h"

#include <algorithm>
#include <cstring>

namespace textquarry {

void Utf8Lookout::start(qint64 from, qint64 to) {
    m_next = from;
    m_to = to;
    m_heldCount = 0;
}

void Utf8Lookout::carryOn(qint64 from, const char* bytes, qint64 count) {
    qint64 index = nextUnseen() - from;
    if (m_heldCount > 0) {
        // The rest of the sequence the last read cut short.
        const int length = Utf8Check::sequenceLength(m_held[0]);
        const qint64 taken = std::min<qint64>(length - m_heldCount, count - index);
        std::memcpy(m_held + m_heldCount, bytes + index, size_t(taken));
        m_heldCount += int(taken);
        index += taken;
        if (m_heldCount < length)
            return;
        if (Utf8Check::validSequenceAt(m_held, length) == 0)
            throw NotUtf8{};
        m_next += length;
        m_heldCount = 0;
        if (m_next >= m_to)
            return;
    }
    // The sequences from index on that start before the range's end; the
    // last may reach on to the end of what was read, or past it.
    const qint64 judgeEnd = std::min(count, m_to - from);
    const qint64 open = Utf8Check::openSequenceStart(bytes, index, count);
    const qint64 judged = std::min(open, judgeEnd);
    if (judged > index &&
        !Utf8Check::sequencesValid(bytes + index, 0, judged - index, count - index))
        throw NotUtf8{};
    if (open < judgeEnd) {
        m_next = from + open;
        m_heldCount = int(count - open);
        std::memcpy(m_held, bytes + open, size_t(m_heldCount));
    } else {
        m_next = judgeEnd == m_to - from ? m_to : from + count;
    }
}

void Utf8Lookout::documentEnds() {
    if (m_heldCount > 0)
        throw NotUtf8{};
    m_next = m_to;
}

} // namespace textquarry
