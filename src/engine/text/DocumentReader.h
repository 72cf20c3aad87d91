#pragma once

#include "TextFormat.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace textquarry {

// The whole content of one input file in the encoding it was stored in. The
// extractors search it without converting it; only the lines that go into
// results are turned into text.
class Document {
public:
    // Utf8: valid UTF-8 without its mark (Linux text only).
    enum class Encoding { Windows1252, Utf16LE, Utf8 };

    Document() = default;
    Document(Encoding encoding, QByteArray bytes);
    static Document fromText(const QString& text); // held as UTF-16

    Encoding encoding() const { return m_encoding; }
    const QByteArray& bytes() const { return m_bytes; }
    bool isEmpty() const { return size() == 0; }
    // Length in characters (an odd final byte of a UTF-16 file is no character).
    qsizetype size() const;
    // The characters of a UTF-16 document, without a copy.
    QStringView utf16View() const;
    // The whole document as text.
    QString text() const;

private:
    Encoding m_encoding = Encoding::Windows1252;
    QByteArray m_bytes;
};

// True when the path's modification time can be read (files and folders).
// Never throws.
bool FileExists(const QString& path);

// The document a file's bytes (at least one) hold: a first byte 0xFF or 0xFE
// gives UTF-16 little-endian (mark kept, a final odd byte dropped); in Linux
// text valid UTF-8 gives UTF-8 (a leading mark dropped); anything else
// Windows-1252.
Document DecodeDocument(QByteArray bytes, TextFormat format);
// The encoding of such a file from its first byte, for the 8-bit ones before
// UTF-8 is looked for.
bool StartsUtf16(unsigned char firstByte);

// Reads a file whole: a missing path gives the empty document, a zero-length
// file the text "empty file", any other file as DecodeDocument says. A file
// that exists but cannot be read throws Failure; nothing stays open.
Document ReadDocument(const QString& path, TextFormat format = TextFormat::Windows);

} // namespace textquarry
