/*
 * Stores rows in one byte buffer with a record per row of offset, length, flags and line, and
 * plays them back to another RowSink. Rows come in through appendRow or appendWindows1252Row, both
 * ending in appendUnits, and replay hands them on in the same order; clear empties the batch but
 * keeps the buffer for reuse.
 */
#include "RowBatch.h"

#include "Failure.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace textquarry {

char* RowBatch::room(qsizetype bytes) {
    // UTF-16 text stays aligned for its units.
    m_used = (m_used + 1) & ~qsizetype(1);
    if (m_used + bytes > m_text.size())
        m_text.resize(std::max(m_used + bytes, 2 * m_text.size() + 4096));
    char* place = m_text.data() + m_used;
    m_used += bytes;
    return place;
}

void RowBatch::appendUnits(const char* units, qsizetype length, qsizetype unitBytes, qint64 line) {
    // Records hold lengths and offsets as 32-bit values, so a row too long for LengthMask, or a
    // buffer passing quint32's maximum, throws Overflow instead of wrapping.
    if (length > qsizetype(LengthMask) ||
        m_used + length * unitBytes > qsizetype(std::numeric_limits<quint32>::max()))
        throwFailure(FailureText::Overflow);
    char* place = room(length * unitBytes);
    std::memcpy(place, units, size_t(length * unitBytes));
    // The offset is counted from the buffer's start rather than kept as a pointer, so later growth
    // that moves the buffer leaves it valid.
    m_rows.push_back({quint32(place - m_text.constData()),
                      quint32(length) | (unitBytes == 2 ? WideFlag : 0), line});
}

void RowBatch::appendRow(QStringView row, qint64 line) {
    // The empty row follows a block's last line; nothing else is empty.
    if (row.isEmpty() && !m_rows.empty() && !(m_rows.back().lengthAndFlags & EndsBlockFlag)) {
        m_rows.back().lengthAndFlags |= EndsBlockFlag;
        return;
    }
    appendUnits(reinterpret_cast<const char*>(row.utf16()), row.size(), 2, line);
}

void RowBatch::appendWindows1252Row(QByteArrayView row, qint64 line) {
    appendUnits(row.data(), row.size(), 1, line);
}

void RowBatch::replay(ExtractState::RowSink& sink, qint64 lineOffset) const {
    const char* text = m_text.constData();
    for (const Row& row : m_rows) {
        const qint64 line = row.line > 0 ? row.line + lineOffset : 0;
        const qsizetype length = row.lengthAndFlags & LengthMask;
        if (row.lengthAndFlags & WideFlag)
            sink.appendRow(
                QStringView(reinterpret_cast<const char16_t*>(text + row.offset), length), line);
        else
            sink.appendWindows1252Row(QByteArrayView(text + row.offset, length), line);
        // The flag gives back, right after its row, the empty row it stood for.
        if (row.lengthAndFlags & EndsBlockFlag)
            sink.appendRow(QStringView(), 0);
    }
}

qsizetype RowBatch::heldBytes() const {
    return m_used + qsizetype(m_rows.size() * sizeof(Row));
}

void RowBatch::clear() {
    // Only the used length is reset; m_text keeps its size for the next batch.
    m_used = 0;
    m_rows.clear();
}

} // namespace textquarry
