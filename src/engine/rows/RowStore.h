#pragma once

#include "RowTextBuffers.h"
#include "engine/system/BulkMemory.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace textquarry {

namespace test {
class RowMemory;
}

// The rows of a list, stored without an object per row: the texts lie one
// after another in large shared buffers, as Windows-1252 bytes when every
// character of the row has one (most lines do) and as UTF-16 otherwise, and
// each row keeps a 12-byte record of where its text lies, its length, its
// check mark and whether it needs Unicode, and 8 bytes of where it came from
// (a source number and a line number). A long row has a buffer of its own,
// which also tells the row's length, so that a row may be as long as memory
// allows. Rows of 8-bit documents come in as their bytes and are kept as they
// are. Rows are counted from 0; callers check the positions.
//
// Memory that runs out throws std::bad_alloc and leaves the store as it was.
class RowStore {
public:
    RowStore() = default;
    // A copy of every row, as costly as the rows' memory; may throw
    // std::bad_alloc.
    RowStore(const RowStore&) = default;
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
    bool keepsOrigins() const { return m_keepsOrigins; }
    QString text(qsizetype row) const;
    // The row's first characters, at most maxLength of them.
    QString textPrefix(qsizetype row, qsizetype maxLength) const;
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

private:
    friend class test::RowMemory;

    struct Row {
        quint32 buffer;
        quint32 offset;
        quint32 lengthAndFlags; // the length is 0 for a row in a buffer of its own
    };
    static constexpr quint32 WideBit = 1u << 31;
    static constexpr quint32 CheckedBit = 1u << 30;
    static constexpr quint32 UnicodeBit = 1u << 29;
    static constexpr quint32 OwnBufferBit = 1u << 28;
    static constexpr quint32 LengthMask = OwnBufferBit - 1;
    static_assert(RowTextBuffers::OwnBufferAbove <= LengthMask);

    Row place(QStringView text);
    Row placeBytes(QByteArrayView text);
    // Room for a text of length characters, one or two bytes each, in a row
    // with the given flags.
    char* reserve(qsizetype length, bool wide, quint32 flags, Row& row);
    // Room for one more row, made before its text is placed.
    void makeRoomForRow();
    qsizetype lengthOf(const Row& row) const;
    std::size_t byteSize(const Row& row) const;
    void releaseText(const Row& row);
    void compactIfWasteful();
    void compact();

    static quint64 pack(Origin origin);

    BulkVector<Row> m_rows;
    BulkVector<quint64> m_origins; // one per row, where origins are kept
    bool m_keepsOrigins = true;
    RowTextBuffers m_text;
    qsizetype m_unusedBytes = 0; // text of removed or replaced rows in shared buffers
};

} // namespace textquarry
