#pragma once

#include "Utf8Check.h"
#include "Utf8Lookout.h"
#include "engine/system/InputFile.h"

#include <QtGlobal>
#include <algorithm>
#include <cstring>

namespace textquarry {

// The failure of a file that came up short of the size it had when it was
// opened, or whose bytes changed while it was read.
QString changedWhileRead(const QString& path);
[[noreturn]] void throwChangedWhileRead(const QString& path);

// Where the line scan takes a document's units from (Windows-1252 bytes, or
// UTF-16 units from byte 0 on): the whole document in memory, or an open file
// read on demand. The size is the document's as measured when the file was
// opened, and bounds what is read: a file that grows meanwhile is read as it
// was, and one that shrinks fails the search instead of giving a part of it.
template <class Unit> class UnitSource {
public:
    UnitSource(const Unit* data, qint64 size) : m_memory(data), m_size(size) {}
    // The document starts offset bytes into the file (after a mark that is
    // not part of the text).
    UnitSource(InputFile& file, qint64 size, const QString& path, qint64 offset = 0)
        : m_file(&file), m_size(size), m_path(&path), m_offset(offset) {}

    qint64 size() const { return m_size; }
    // The whole document, when it is in memory; nullptr for a file.
    const Unit* memory() const { return m_memory; }

    // Copies the units from `from` on, at most count; returns how many.
    qint64 read(qint64 from, Unit* out, qint64 count) const {
        count = std::clamp<qint64>(m_size - from, 0, count);
        if (count == 0)
            return 0;
        if (m_memory) {
            std::memcpy(out, m_memory + from, size_t(count) * sizeof(Unit));
            return count;
        }
        const qint64 bytes =
            m_file->read(m_offset + from * qint64(sizeof(Unit)), reinterpret_cast<char*>(out),
                         count * qint64(sizeof(Unit)));
        if (bytes < count * qint64(sizeof(Unit)))
            throwChangedWhileRead(*m_path);
        if constexpr (sizeof(Unit) == 1) {
            if (m_nulLookedTo < m_nulLimit) [[unlikely]]
                lookAtStart(from, out, count);
            if (m_utf8)
                m_utf8->look(from, out, count);
        }
        return count;
    }

    // Checks that the sequences starting in [from, to) are UTF-8 as they are
    // read (a sequence that starts before from is left to whoever checks the
    // part before). Reads the few bytes before from to find where the first
    // sequence of its own starts. Throws NotUtf8 at the first one that is not.
    void checkUtf8(Utf8Lookout& lookout, qint64 from, qint64 to) requires(sizeof(Unit) == 1) {
        qint64 first = from;
        if (from > 0) {
            char before[3];
            const qint64 back = read(from - std::min<qint64>(from, 3), before, 3);
            first += Utf8Check::continuedBytes(before, std::min<qint64>(back, from));
        }
        m_utf8 = &lookout;
        lookout.start(std::min(first, to), std::min(to, m_size));
    }
    // Reads what of the range the scan did not, and checks it.
    void finishCheckingUtf8() requires(sizeof(Unit) == 1) {
        char rest[4096];
        while (m_utf8->unfinished()) {
            if (read(m_utf8->nextUnseen(), rest, sizeof rest) == 0)
                m_utf8->documentEnds();
        }
    }

    // Looks for a NUL byte among the first `limit` bytes of a file as they
    // are read in order from its start.
    void lookForNul(qint64 limit) { m_nulLimit = limit; }
    // Reads what of those bytes was not read yet; true when one was NUL.
    bool finishLookingForNul() {
        Unit rest[4096];
        while (!m_nulFound && m_nulLookedTo < m_nulLimit)
            read(m_nulLookedTo, rest, std::min<qint64>(m_nulLimit - m_nulLookedTo, 4096));
        return m_nulFound;
    }

private:
    Q_NEVER_INLINE void lookAtStart(qint64 from, const Unit* units, qint64 count) const {
        if (from > m_nulLookedTo || from + count <= m_nulLookedTo)
            return;
        const qint64 begin = m_nulLookedTo - from;
        const qint64 end = std::min(count, m_nulLimit - from);
        if (std::memchr(units + begin, 0, size_t(end - begin)))
            m_nulFound = true;
        m_nulLookedTo = from + end;
    }

    const Unit* m_memory = nullptr;
    InputFile* m_file = nullptr;
    qint64 m_size;
    const QString* m_path = nullptr;
    qint64 m_offset = 0;
    qint64 m_nulLimit = 0;
    mutable qint64 m_nulLookedTo = 0;
    mutable bool m_nulFound = false;
    Utf8Lookout* m_utf8 = nullptr;
};

} // namespace textquarry
