#include "RowBatch.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace textquarry {

namespace {

// Room for one more element, so that the push_back after cannot fail.
template <class T> void reserveOneMore(std::vector<T>& records) {
    if (records.size() == records.capacity())
        records.reserve(std::max<std::size_t>(2 * records.capacity(), 64));
}

} // namespace

void RowBatch::appendUnits(const char* units, qsizetype length, qsizetype unitBytes, qint64 line) {
    // Everything that may run out of memory comes first, and the batch
    // changes only after it, so that a row that does not fit leaves the batch
    // as it was.
    const qsizetype bytes = length * unitBytes;
    // UTF-16 text stays aligned for its units.
    const qsizetype offset = (m_used + 1) & ~qsizetype(1);
    const bool isLong =
        length >= LongFrom || offset > qsizetype(std::numeric_limits<quint32>::max());
    reserveOneMore(m_rows);
    if (isLong)
        reserveOneMore(m_longRows);
    if (offset + bytes > m_text.size())
        m_text.resize(std::max(offset + bytes, 2 * m_text.size() + 4096));

    std::memcpy(m_text.data() + offset, units, size_t(bytes));
    m_used = offset + bytes;
    const quint32 wide = unitBytes == 2 ? WideFlag : 0;
    if (isLong) {
        m_rows.push_back({quint32(m_longRows.size()), LongFlag | wide, line});
        m_longRows.push_back({offset, length});
    } else {
        m_rows.push_back({quint32(offset), quint32(length) | wide, line});
    }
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
        qsizetype offset = row.offset;
        qsizetype length = row.lengthAndFlags & LengthMask;
        if (row.lengthAndFlags & LongFlag) {
            const LongRow& place = m_longRows[row.offset];
            offset = place.offset;
            length = place.length;
        }
        if (row.lengthAndFlags & WideFlag)
            sink.appendRow(QStringView(reinterpret_cast<const char16_t*>(text + offset), length),
                           line);
        else
            sink.appendWindows1252Row(QByteArrayView(text + offset, length), line);
        if (row.lengthAndFlags & EndsBlockFlag)
            sink.appendRow(QStringView(), 0);
    }
}

qsizetype RowBatch::heldBytes() const {
    return m_used + qsizetype(m_rows.size() * sizeof(Row)) +
           qsizetype(m_longRows.size() * sizeof(LongRow));
}

void RowBatch::clear() {
    m_used = 0;
    m_rows.clear();
    m_longRows.clear();
}

} // namespace textquarry
