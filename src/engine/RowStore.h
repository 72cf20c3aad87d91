#pragma once

#include "BulkMemory.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

namespace textquarry {

// The rows of a list, stored without an object per row: the texts lie one
// after another in large shared buffers, as Windows-1252 bytes when every
// character of the row has one (most lines do) and as UTF-16 otherwise, and
// each row keeps a 12-byte record of where its text lies, its length, its
// check mark and whether it needs Unicode, and 8 bytes of where it came from
// (a source number and a line number). Rows of 8-bit documents come in as
// their bytes and are kept as they are. Rows are counted from 0; callers
// check the positions.
class RowStore {
public:
    RowStore() = default;
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    // A row's text as it is kept: Windows-1252 bytes, or UTF-16 units when
    // wide. Valid until the store changes.
    struct StoredText {
        const char* data = nullptr;
        qsizetype length = 0; // in characters
        bool wide = false;
    };

    // Where a row came from: a source number (-1 for none) and its 1-based
    // line there (0 for none).
    struct Origin {
        int source = -1;
        qint64 line = 0;
    };

    qsizetype size() const { return static_cast<qsizetype>(m_rows.size()); }
    void append(QStringView text) { append(text, Origin()); }
    void append(QStringView text, Origin origin);
    void appendWindows1252(QByteArrayView text) { appendWindows1252(text, Origin()); }
    void appendWindows1252(QByteArrayView text, Origin origin);
    Origin origin(qsizetype row) const;
    // A store that never needs its rows' origins can do without them.
    void setKeepsOrigins(bool keep) { m_keepsOrigins = keep; }
    QString text(qsizetype row) const;
    StoredText stored(qsizetype row) const;
    qsizetype length(qsizetype row) const;
    // True when the row holds a character that Windows-1252 has no byte for,
    // other than the byte-order mark U+FEFF.
    bool needsUnicode(qsizetype row) const;
    void setText(qsizetype row, QStringView text);
    bool checked(qsizetype row) const;
    void setChecked(qsizetype row, bool checked);
    void setAllChecked(bool checked);
    void remove(qsizetype row);
    // Keeps the first count rows.
    void truncate(qsizetype count);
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
    static constexpr quint32 UnicodeBit = 1u << 29;
    static constexpr quint32 LengthMask = UnicodeBit - 1;
    // Shared buffers grow with the list from the first size to the last.
    static constexpr quint32 FirstChunkBytes = 1u << 16;
    static constexpr quint32 ChunkBytes = 1u << 21;

    Row place(QStringView text);
    Row placeBytes(QByteArrayView text);
    char* reserve(quint32 bytes, quint32 alignment, Row& row);
    static quint32 byteSize(const Row& row);
    void releaseText(const Row& row);
    void compactIfWasteful();

    static quint64 pack(Origin origin);

    BulkVector<Row> m_rows;
    BulkVector<quint64> m_origins; // one per row, where origins are kept
    bool m_keepsOrigins = true;
    std::vector<Chunk> m_chunks;
    quint32 m_openChunk = 0; // the chunk short texts are appended to
    qsizetype m_reservedBytes = 0;
    qsizetype m_unusedBytes = 0; // text of removed or replaced rows
};

} // namespace textquarry
