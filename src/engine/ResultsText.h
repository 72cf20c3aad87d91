#pragma once

#include <QByteArray>
#include <QStringView>

namespace textquarry {

// Builds the results file's bytes in one pass and in linear time. Text is
// kept as Windows-1252 while every character fits; the first one that does
// not switches the whole text, including what was built so far, to UTF-16
// little-endian behind the mark FF FE, so no character is ever lost.
class ResultsText {
public:
    void reserve(qsizetype characters);
    void append(QStringView text);
    void appendBlanks(qsizetype count);
    void appendChar(char16_t c);
    void appendLineEnd() { appendAscii("\r\n", 2); }

    bool isUtf16() const { return m_utf16; }
    qsizetype characterCount() const;
    // The finished bytes; the builder is left empty.
    QByteArray takeBytes();

private:
    // Room for count more bytes; the place to write them. The buffer grows
    // geometrically and is cut to the used length when it is taken.
    char* grow(qsizetype count);
    void appendAscii(const char* text, qsizetype count);
    void switchToUtf16();

    QByteArray m_bytes;
    qsizetype m_used = 0;
    bool m_utf16 = false;
};

} // namespace textquarry
