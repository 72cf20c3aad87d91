#pragma once

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

namespace textquarry::test {

// A document's bytes as the reader takes them for UTF-16: little-endian units
// behind the byte-order mark FF FE.
inline QByteArray markedUtf16(const QString& text) {
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

} // namespace textquarry::test
