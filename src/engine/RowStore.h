#pragma once

#include "BulkMemory.h"

#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

namespace textquarry {

// The rows of a list, stored without an object per row: the texts lie one
// after another in large shared buffers, one byte a character when every
// character of the row fits in Latin-1 (most lines do) and two otherwise, and
// each row keeps a 12-byte record of where its text lies, its length and its
// check mark. Rows are counted from 0; callers check the positions.
class RowStore {
public:
    RowStore() = default;
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    qsizetype size() const { return static_cast<qsizetype>(m_rows.size()); }
    void append(QStringView text);
    QString text(qsizetype row) const;
    qsizetype length(qsizetype row) const;
    void setText(qsizetype row, QStringView text);
    bool checked(qsizetype row) const;
    void setChecked(qsizetype row, bool checked);
    void setAllChecked(bool checked);
    void remove(qsizetype row);
    void clear();

    // Bytes held in text buffers, in use or not; for measurements.
    qsizetype reservedTextBytes() const { return m_reservedBytes; }

private:
    struct Row {
        quint32 chunk;
        quint32 offset;
        quint32 lengthAndFlags;
    };
    // One text buffer; rows point into it.
    class Chunk {
    public:
        explicit Chunk(quint32 capacity);
        Chunk(Chunk&& other) noexcept;
        Chunk& operator=(Chunk&&) = delete;
        ~Chunk();
        char* bytes() const { return m_bytes; }
        quint32 capacity() const { return m_capacity; }
        quint32 used = 0;

    private:
        char* m_bytes;
        quint32 m_capacity;
    };
    static constexpr quint32 WideBit = 1u << 31;
    static constexpr quint32 CheckedBit = 1u << 30;
    static constexpr quint32 LengthMask = CheckedBit - 1;
    // Shared buffers grow with the list from the first size to the last.
    static constexpr quint32 FirstChunkBytes = 1u << 16;
    static constexpr quint32 ChunkBytes = 1u << 21;

    Row place(QStringView text);
    char* reserve(quint32 bytes, quint32 alignment, Row& row);
    static quint32 byteSize(const Row& row);
    void releaseText(const Row& row);
    void compactIfWasteful();

    std::vector<Row, BulkAllocator<Row>> m_rows;
    std::vector<Chunk> m_chunks;
    quint32 m_openChunk = 0; // the chunk short texts are appended to
    qsizetype m_reservedBytes = 0;
    qsizetype m_unusedBytes = 0; // text of removed or replaced rows
};

} // namespace textquarry
