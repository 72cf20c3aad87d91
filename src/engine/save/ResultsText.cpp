/*
 * Turns results text into the bytes of one encoding (Windows-1252, UTF-16 little-endian or UTF-8)
 * and passes them to a sink through a single buffer of the flush size. Each append asks room for
 * the most bytes its piece can take, encodes into that room and, where the encoding used fewer
 * bytes, hands the rest back by lowering m_used. Long texts are cut into pieces of at most half
 * the buffer, so room never needs to grow it. Bytes reach the sink only when the buffer would
 * overflow or on finish, so the caller must call finish last.
 */
#include "ResultsText.h"

#include "engine/text/Windows1252.h"

#include <QChar>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace textquarry {
namespace {

constexpr char16_t ByteOrderMark = 0xFEFF;

void putUtf16(char* out, char16_t c) {
    qToLittleEndian<char16_t>(c, out);
}

// Writes one scalar value as UTF-8; returns the place after it.
char* putUtf8(char* out, char32_t c) {
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

int utf8Length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// The scalar value at units[i] (a pair counts once, a lone surrogate is
// U+FFFD) and how many units it takes.
std::pair<char32_t, int> scalarAt(const char16_t* units, qsizetype i, qsizetype count) {
    const char16_t c = units[i];
    // The i + 1 < count check keeps a high surrogate at the end of the view from pairing with a
    // unit past it; that surrogate then comes out as U+FFFD.
    if (QChar::isHighSurrogate(c) && i + 1 < count && QChar::isLowSurrogate(units[i + 1]))
        return {QChar::surrogateToUcs4(c, units[i + 1]), 2};
    if (QChar::isSurrogate(c))
        return {0xFFFD, 1};
    return {c, 1};
}

} // namespace

// The floor of 16 keeps every piece positive and within half the buffer: at 16, pieces are 4 units
// (8 bytes of UTF-16), and UTF-8 pieces are 2 units (6 bytes).
ResultsText::ResultsText(Encoding encoding, ResultsTextSink& sink, qsizetype flushSize)
    : m_encoding(encoding), m_sink(sink), m_flushSize(std::max<qsizetype>(flushSize, 16)),
      m_buffer(m_flushSize, Qt::Uninitialized) {
    if (m_encoding == Encoding::Utf16LE)
        std::memcpy(room(2), "\xFF\xFE", 2);
}

char* ResultsText::room(qsizetype count) {
    // Because the buffer is emptied first, any count up to the flush size fits; reserved bytes
    // count as used until their caller gives back what it did not write.
    if (m_used + count > m_flushSize)
        flush();
    char* place = m_buffer.data() + m_used;
    m_used += count;
    return place;
}

void ResultsText::flush() {
    if (m_used == 0)
        return;
    m_sink.write(QByteArrayView(m_buffer.constData(), m_used));
    m_used = 0;
}

void ResultsText::finish() {
    flush();
}

qsizetype ResultsText::append(QStringView text) {
    // A piece takes at most half the buffer, so it always fits after a flush.
    const qsizetype piece = m_flushSize / 4;
    qsizetype written = 0;
    if (m_encoding == Encoding::Utf8) {
        // Up to three bytes a unit; a piece never splits a surrogate pair.
        const qsizetype utf8Piece = std::max<qsizetype>(m_flushSize / 6, 2);
        for (qsizetype from = 0; from < text.size();) {
            qsizetype count = std::min(utf8Piece, text.size() - from);
            // A piece that would end on a high surrogate with text after it stops one unit short,
            // so the pair is encoded whole in the next piece and is not turned into U+FFFD. The
            // floor of 2 keeps a shortened piece at least one unit long, so the loop always
            // advances.
            if (from + count < text.size() &&
                QChar::isHighSurrogate(text[from + count - 1].unicode()))
                --count;
            written += appendUtf8(text.sliced(from, count));
            from += count;
        }
        return written;
    }
    for (qsizetype from = 0; from < text.size(); from += piece) {
        const qsizetype count = std::min(piece, text.size() - from);
        const char16_t* units = text.utf16() + from;
        if (m_encoding == Encoding::Utf16LE) {
            char* out = room(2 * count);
            for (qsizetype i = 0; i < count; ++i)
                putUtf16(out + 2 * i, units[i]);
            written += count;
            continue;
        }
        char* out = room(count);
        // kept counts the bytes actually written. For 'a', U+FEFF, 'b', the code reserves 3 bytes,
        // writes 2, gives 1 back and returns 2.
        qsizetype kept = 0;
        for (qsizetype i = 0; i < count; ++i) {
            const char16_t c = units[i];
            if (c < 0x80) {
                out[kept++] = char(c);
            } else if (c != ByteOrderMark) {
                const std::optional<char> byte = Windows1252::encodeUnit(c);
                out[kept++] = byte ? *byte : '?';
            }
        }
        m_used -= count - kept; // the marks left out
        written += kept;
    }
    return written;
}

qsizetype ResultsText::appendUtf8(QStringView text) {
    // Room for three bytes a unit; what is not used goes back.
    const qsizetype count = text.size();
    // Three bytes a unit cover every case: a BMP unit takes 1 to 3 bytes, a pair takes 4 for its
    // two units, and a lone surrogate's U+FFFD takes 3.
    char* const start = room(3 * count);
    char* out = start;
    qsizetype written = 0;
    for (qsizetype i = 0; i < count;) {
        const auto [scalar, units] = scalarAt(text.utf16(), i, count);
        i += units;
        if (scalar == ByteOrderMark)
            continue;
        out = putUtf8(out, scalar);
        written += units;
    }
    // For 'é' followed by U+1F600, the code reserves 9 bytes, writes 6, gives back 3 and returns 3
    // units.
    m_used -= 3 * count - (out - start);
    return written;
}

// Counts the same bytes appendUtf8 would write, less the units. 'é' adds 1, U+20AC adds 2, a pair
// adds 4 - 2, and a lone surrogate adds 3 - 1.
qsizetype ResultsText::utf8ExtraBytes(QStringView text) {
    qsizetype extra = 0;
    for (qsizetype i = 0; i < text.size();) {
        const auto [scalar, units] = scalarAt(text.utf16(), i, text.size());
        i += units;
        if (scalar != ByteOrderMark)
            extra += utf8Length(scalar) - units;
    }
    return extra;
}

qsizetype ResultsText::utf8ExtraBytes(QByteArrayView windows1252) {
    qsizetype extra = 0;
    for (const char byte : windows1252) {
        if (static_cast<unsigned char>(byte) >= 0x80)
            extra += utf8Length(Windows1252::toUnicode(static_cast<unsigned char>(byte))) - 1;
    }
    return extra;
}

qsizetype ResultsText::appendWindows1252(QByteArrayView text) {
    const qsizetype piece = m_flushSize / 4;
    for (qsizetype from = 0; from < text.size(); from += piece) {
        const qsizetype count = std::min(piece, text.size() - from);
        const char* bytes = text.data() + from;
        if (m_encoding == Encoding::Windows1252) {
            std::memcpy(room(count), bytes, size_t(count));
            continue;
        }
        if (m_encoding == Encoding::Utf8) {
            // Up to three bytes a byte.
            char* const start = room(3 * count);
            char* out = start;
            for (qsizetype i = 0; i < count; ++i)
                out = putUtf8(out, Windows1252::toUnicode(static_cast<unsigned char>(bytes[i])));
            // Nothing is dropped here, unlike appendUtf8, so every byte counts as one character
            // and the whole size is returned.
            m_used -= 3 * count - (out - start);
            continue;
        }
        char* out = room(2 * count);
        for (qsizetype i = 0; i < count; ++i)
            putUtf16(out + 2 * i, Windows1252::toUnicode(static_cast<unsigned char>(bytes[i])));
    }
    return text.size();
}

void ResultsText::appendBlanks(qsizetype count) {
    const qsizetype piece = m_flushSize / 4;
    for (qsizetype left = count; left > 0; left -= piece) {
        const qsizetype blanks = std::min(piece, left);
        // Both 8-bit encodings write a blank as the single byte 0x20. A count of zero or less
        // writes nothing.
        if (m_encoding != Encoding::Utf16LE) {
            std::memset(room(blanks), ' ', size_t(blanks));
            continue;
        }
        char* out = room(2 * blanks);
        for (qsizetype i = 0; i < blanks; ++i)
            putUtf16(out + 2 * i, u' ');
    }
}

void ResultsText::appendAscii(const char* text, qsizetype count) {
    // The text is not cut into pieces, so count must stay within half the flush size; the tab and
    // line ends pass 1 or 2.
    if (m_encoding != Encoding::Utf16LE) {
        std::memcpy(room(count), text, size_t(count));
        return;
    }
    char* out = room(2 * count);
    for (qsizetype i = 0; i < count; ++i)
        putUtf16(out + 2 * i, char16_t(text[i]));
}

} // namespace textquarry
