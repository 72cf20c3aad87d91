/*
 * Builds a results text as Windows-1252 bytes, one per character, until a character comes that
 * Windows-1252 cannot hold. At that point it rewrites everything so far as UTF-16 little-endian
 * behind a byte-order mark, and every later append writes in UTF-16. takeBytes hands the bytes
 * over and starts a new, empty 8-bit text.
 */
#include "ResultsText.h"

#include "engine/Windows1252.h"

#include <QtEndian>
#include <array>
#include <cstring>
#include <optional>

namespace tq {
namespace {

constexpr char Utf16Mark[] = "\xFF\xFE";

// The byte of a character in Windows-1252, or none.
std::optional<char> windows1252Byte(char16_t c) {
    // ASCII and 0xA0..0xFF have the same codes in Windows-1252 as in Unicode, so they need no
    // lookup.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // Only 0x80..0x9F differ, so those 32 bytes are decoded once, on the first call, into a table
    // searched in reverse.
    static const auto table = [] {
        // Reverse of the decoding table for 0x80..0x9F.
        std::array<char16_t, 32> codes{};
        for (int b = 0; b < 32; ++b)
            codes[b] = Windows1252::toUnicode(static_cast<unsigned char>(0x80 + b));
        return codes;
    }();
    // A character found at index 5, for example, gives the byte 0x85.
    for (int b = 0; b < 32; ++b)
        if (table[b] == c)
            return char(0x80 + b);
    return std::nullopt;
}

void putUtf16(char* out, char16_t c) {
    qToLittleEndian<char16_t>(c, out);
}

} // namespace

void ResultsText::reserve(qsizetype characters) {
    // This counts one byte a character, the 8-bit size.
    m_bytes.reserve(characters);
}

qsizetype ResultsText::characterCount() const {
    // In UTF-16 the two-byte mark is left out and each character takes two bytes, so 10 bytes make
    // 4 characters.
    return m_utf16 ? (m_bytes.size() - 2) / 2 : m_bytes.size();
}

void ResultsText::append(QStringView text) {
    if (!m_utf16) {
        const qsizetype start = m_bytes.size();
        m_bytes.resize(start + text.size());
        char* out = m_bytes.data() + start;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c < 0x80) {
                out[i] = char(c);
                continue;
            }
            if (const auto byte = windows1252Byte(c)) {
                out[i] = *byte;
                continue;
            }
            // The bytes reserved for this character and the rest are cut off before converting.
            // The rest, from this character on, then goes through the UTF-16 branch of the
            // recursive call.
            m_bytes.truncate(start + i);
            switchToUtf16();
            append(text.mid(i));
            return;
        }
        return;
    }
    const qsizetype start = m_bytes.size();
    m_bytes.resize(start + 2 * text.size());
    char* out = m_bytes.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i)
        putUtf16(out + 2 * i, text[i].unicode());
}

void ResultsText::appendBlanks(qsizetype count) {
    if (count <= 0)
        return;
    if (!m_utf16) {
        m_bytes.append(count, ' ');
        return;
    }
    const qsizetype start = m_bytes.size();
    m_bytes.resize(start + 2 * count);
    char* out = m_bytes.data() + start;
    for (qsizetype i = 0; i < count; ++i)
        putUtf16(out + 2 * i, u' ');
}

void ResultsText::appendChar(char16_t c) {
    append(QStringView(&c, 1));
}

void ResultsText::appendAscii(const char* text, qsizetype count) {
    if (!m_utf16) {
        m_bytes.append(text, count);
        return;
    }
    for (qsizetype i = 0; i < count; ++i)
        appendChar(char16_t(text[i]));
}

void ResultsText::switchToUtf16() {
    QByteArray wide;
    // Room for the mark, the doubled text, and as much again as the 8-bit buffer could still take.
    wide.reserve(2 + 2 * m_bytes.size() + m_bytes.capacity());
    wide.append(Utf16Mark, 2);
    wide.resize(2 + 2 * m_bytes.size());
    char* out = wide.data() + 2;
    for (qsizetype i = 0; i < m_bytes.size(); ++i)
        putUtf16(out + 2 * i, Windows1252::toUnicode(static_cast<unsigned char>(m_bytes[i])));
    m_bytes = std::move(wide);
    m_utf16 = true;
}

QByteArray ResultsText::takeBytes() {
    QByteArray bytes = std::move(m_bytes);
    // The moved-from array is reset, so the next text starts empty and 8-bit.
    m_bytes = QByteArray();
    m_utf16 = false;
    return bytes;
}

} // namespace tq
