#include "RowSink.h"

#include "engine/system/LargePages.h"
#include "engine/text/Windows1252.h"

#include <QStringDecoder>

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

void RowSink::appendUtf8Row(QByteArrayView row, qint64 line) {
    // A UTF-8 row never has more characters than bytes.
    const qsizetype size = row.size();
    if (size > m_decoded.capacity()) {
        m_decoded = QString(size, Qt::Uninitialized);
        preferLargePages(m_decoded.data(), size * qsizetype(sizeof(QChar)));
    }
    m_decoded.resize(size);
    // A U+FEFF at the start of a row is part of its line: only the file's
    // own mark was left out, by the reader.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QChar* const end = decoder.appendToBuffer(m_decoded.data(), row);
    m_decoded.resize(end - m_decoded.constData());
    appendRow(m_decoded, line);
}

} // namespace textquarry::ExtractState
