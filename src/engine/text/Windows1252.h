#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

namespace textquarry::Windows1252 {

// Decodes byte by byte; the five bytes the code page leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) become the code points of the same value.
QString decode(const char* data, qsizetype size);
inline QString decode(const QByteArray& bytes) {
    return decode(bytes.constData(), bytes.size());
}

// The code point of one byte.
char16_t toUnicode(unsigned char byte);

// Decodes size bytes into out, which has room for size characters.
void decodeInto(char16_t* out, const char* data, qsizetype size);

// The byte of one character, or none when the code page has no byte for it.
std::optional<char> encodeUnit(char16_t unit);

// True when some character of the text has no byte in the code page, other
// than the byte-order mark U+FEFF, which an 8-bit file simply leaves out.
bool needsUnicode(QStringView text);
// True when every character of the text has a byte.
bool hasByteForEvery(QStringView text);

// Encodes text when every character has a byte in the code page; none otherwise.
std::optional<QByteArray> encode(QStringView text);

} // namespace textquarry::Windows1252
