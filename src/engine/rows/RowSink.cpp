#include "RowSink.h"

#include "engine/system/LargePages.h"
#include "engine/text/Windows1252.h"

namespace textquarry::ExtractState {

void RowSink::appendWindows1252Row(QByteArrayView row, qint64 line) {
    const qsizetype size = row.size();
    if (size > m_decoded.capacity()) {
        m_decoded = QString(size, Qt::Uninitialized);
        preferLargePages(m_decoded.data(), size * qsizetype(sizeof(QChar)));
    }
    m_decoded.resize(size);
    Windows1252::decodeInto(reinterpret_cast<char16_t*>(m_decoded.data()), row.data(), size);
    appendRow(m_decoded, line);
}

} // namespace textquarry::ExtractState
