#pragma once

#include "RowSink.h"

#include <QByteArray>
#include <vector>

namespace textquarry {

// The rows one piece of a search found, kept compactly until they reach their
// list or output: all text in one buffer (Windows-1252 bytes or UTF-16 units,
// as the document held them), 16 bytes a row, and the empty row after a block
// as a mark on the block's last row. A row of a million characters or more,
// or one lying past the first 4 GiB of text, keeps its place and length in a
// side table, so that a row may be as long as memory allows. A batch can be
// cleared and filled again without giving back its memory.
class RowBatch final : public ExtractState::RowSink {
public:
    void appendRow(QStringView row, qint64 line) override;
    void appendWindows1252Row(QByteArrayView row, qint64 line) override;

    // Hands every row to the sink in order, each line number (if any) moved
    // on by lineOffset.
    void replay(ExtractState::RowSink& sink, qint64 lineOffset) const;

    // Bytes held, for the text and the rows.
    qsizetype heldBytes() const;
    // Bytes of memory it has for text and rows, in use or not.
    qsizetype capacityBytes() const {
        return m_text.capacity() + qsizetype(m_rows.capacity() * sizeof(Row));
    }
    void clear();

private:
    struct Row {
        quint32 offset;         // in the text, in bytes; a long row's number in m_longRows
        quint32 lengthAndFlags; // in units, 0 for a long row; the flags below
        qint64 line;
    };
    struct LongRow {
        qsizetype offset;
        qsizetype length;
    };
    static constexpr quint32 WideFlag = 1u << 31;
    static constexpr quint32 EndsBlockFlag = 1u << 30;
    static constexpr quint32 LongFlag = 1u << 29;
    static constexpr quint32 LengthMask = LongFlag - 1;
    // Rows of this many units or more are long, whatever their offset.
    static constexpr qsizetype LongFrom = qsizetype(1) << 20;
    static_assert(LongFrom <= LengthMask);
    void appendUnits(const char* units, qsizetype length, qsizetype unitBytes, qint64 line);

    QByteArray m_text;
    qsizetype m_used = 0;
    std::vector<Row> m_rows;
    std::vector<LongRow> m_longRows;
};

} // namespace textquarry
