#pragma once

#include "ReadableFile.h"

#include <QtGlobal>
#include <algorithm>
#include <cstring>

namespace textquarry {

// Where the line scan takes a document's units from (Windows-1252 bytes, or
// UTF-16 units from byte 0 on): the whole document in memory, or an open file
// read on demand. The size is the document's as measured; a file that shrinks
// meanwhile ends where its reads come up short.
template <class Unit> class UnitSource {
public:
    UnitSource(const Unit* data, qint64 size) : m_memory(data), m_size(size) {}
    UnitSource(ReadableFile& file, qint64 size) : m_file(&file), m_size(size) {}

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
        // A short read means the end: the file has shrunk since it was
        // measured.
        const qint64 bytes = m_file->read(from * qint64(sizeof(Unit)), reinterpret_cast<char*>(out),
                                          count * qint64(sizeof(Unit)));
        const qint64 units = bytes / qint64(sizeof(Unit));
        if (units < count)
            m_size = from + units; // the file ends sooner than it did
        return units;
    }

private:
    const Unit* m_memory = nullptr;
    ReadableFile* m_file = nullptr;
    mutable qint64 m_size;
};

} // namespace textquarry
