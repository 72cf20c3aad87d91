#include "RowBatch.h"

#include <algorithm>
#include <cstring>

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

void RowBatch::appendRow(QStringView row, qint64 line) {
    const qsizetype bytes = row.size() * qsizetype(sizeof(char16_t));
    char* place = room(bytes);
    std::memcpy(place, row.utf16(), size_t(bytes));
    m_rows.push_back({place - m_text.constData(), row.size(), line, true});
}

void RowBatch::appendWindows1252Row(QByteArrayView row, qint64 line) {
    char* place = room(row.size());
    std::memcpy(place, row.data(), size_t(row.size()));
    m_rows.push_back({place - m_text.constData(), row.size(), line, false});
}

void RowBatch::replay(ExtractState::RowSink& sink, qint64 lineOffset) const {
    const char* text = m_text.constData();
    for (const Row& row : m_rows) {
        const qint64 line = row.line > 0 ? row.line + lineOffset : 0;
        if (row.wide)
            sink.appendRow(
                QStringView(reinterpret_cast<const char16_t*>(text + row.offset), row.length),
                line);
        else
            sink.appendWindows1252Row(QByteArrayView(text + row.offset, row.length), line);
    }
}

} // namespace textquarry
