/*
 * Builds the text in one growing QByteArray, with m_used marking the end of what was written, so
 * the buffer is usually larger than its content until takeBytes trims it. Each append writes one
 * byte per character in 8-bit mode or two little-endian bytes in UTF-16 mode; the switch happens
 * at most once per text, inside append, and rewrites everything written before it.
 */
#include "ResultsText.h"

#include "engine/Windows1252.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <optional>

namespace textquarry {
namespace {

constexpr char Utf16Mark[] = "\xFF\xFE";

void putUtf16(char* out, char16_t c) {
    qToLittleEndian<char16_t>(c, out);
}

} // namespace

void ResultsText::reserve(qsizetype characters) {
    if (characters > m_bytes.size())
        m_bytes.resize(characters);
}

qsizetype ResultsText::characterCount() const {
    // In UTF-16 the two mark bytes are no character: 22 used bytes are 10 characters.
    return m_utf16 ? (m_used - 2) / 2 : m_used;
}

char* ResultsText::grow(qsizetype count) {
    const qsizetype needed = m_used + count;
    // Growth at least doubles, with 4096 bytes as the least size, so appending n bytes in all
    // costs linear time.
    if (needed > m_bytes.size())
        m_bytes.resize(std::max({needed, 2 * m_bytes.size(), qsizetype(4096)}));
    // The place is taken after any resize, since resizing may move the data.
    char* place = m_bytes.data() + m_used;
    m_used = needed;
    return place;
}

void ResultsText::append(QStringView text) {
    if (!m_utf16) {
        const qsizetype start = m_used;
        char* out = grow(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c < 0x80) {
                out[i] = char(c);
                continue;
            }
            if (const auto byte = Windows1252::encodeUnit(c)) {
                out[i] = *byte;
                continue;
            }
            // For "ab" followed by a character with no byte: 'a' and 'b' are already written,
            // m_used is cut back to just after them, all text so far is converted, and the rest
            // from that character on is appended again, now as UTF-16.
            m_used = start + i;
            switchToUtf16();
            append(text.mid(i));
            return;
        }
        return;
    }
    char* out = grow(2 * text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        putUtf16(out + 2 * i, text[i].unicode());
}

void ResultsText::appendBlanks(qsizetype count) {
    if (count <= 0)
        return;
    if (!m_utf16) {
        std::memset(grow(count), ' ', size_t(count));
        return;
    }
    char* out = grow(2 * count);
    for (qsizetype i = 0; i < count; ++i)
        putUtf16(out + 2 * i, u' ');
}

void ResultsText::appendChar(char16_t c) {
    // ASCII in 8-bit mode takes one byte at once; anything else goes through append, which
    // switches to UTF-16 when needed.
    if (!m_utf16 && c < 0x80) {
        *grow(1) = char(c);
        return;
    }
    append(QStringView(&c, 1));
}

void ResultsText::appendAscii(const char* text, qsizetype count) {
    if (!m_utf16) {
        std::memcpy(grow(count), text, size_t(count));
        return;
    }
    // Meant for ASCII text only: in UTF-16 each byte is widened as it stands.
    char* out = grow(2 * count);
    for (qsizetype i = 0; i < count; ++i)
        putUtf16(out + 2 * i, char16_t(text[i]));
}

void ResultsText::switchToUtf16() {
    // Each byte becomes two, behind the two-byte mark, with 4096 bytes spare: 10 used bytes become
    // 22. Bytes go back to characters through Windows1252::toUnicode.
    QByteArray wide(2 + 2 * m_used + qsizetype(4096), Qt::Uninitialized);
    wide[0] = Utf16Mark[0];
    wide[1] = Utf16Mark[1];
    char* out = wide.data() + 2;
    for (qsizetype i = 0; i < m_used; ++i)
        putUtf16(out + 2 * i, Windows1252::toUnicode(static_cast<unsigned char>(m_bytes[i])));
    m_used = 2 + 2 * m_used;
    m_bytes = std::move(wide);
    m_utf16 = true;
}

QByteArray ResultsText::takeBytes() {
    m_bytes.truncate(m_used);
    QByteArray bytes = std::move(m_bytes);
    m_bytes = QByteArray();
    m_used = 0;
    // The builder starts over in 8-bit mode, so the next text is judged afresh.
    m_utf16 = false;
    return bytes;
}

} // namespace textquarry
