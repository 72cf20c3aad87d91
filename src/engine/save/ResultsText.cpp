#include "ResultsText.h"

#include "engine/text/Windows1252.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace textquarry {
namespace {

constexpr char16_t ByteOrderMark = 0xFEFF;

void putUtf16(char* out, char16_t c) {
    qToLittleEndian<char16_t>(c, out);
}

} // namespace

ResultsText::ResultsText(Encoding encoding, ResultsTextSink& sink, qsizetype flushSize)
    : m_encoding(encoding), m_sink(sink), m_flushSize(std::max<qsizetype>(flushSize, 16)),
      m_buffer(m_flushSize, Qt::Uninitialized) {
    if (m_encoding == Encoding::Utf16LE)
        std::memcpy(room(2), "\xFF\xFE", 2);
}

char* ResultsText::room(qsizetype count) {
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

qsizetype ResultsText::appendWindows1252(QByteArrayView text) {
    const qsizetype piece = m_flushSize / 4;
    for (qsizetype from = 0; from < text.size(); from += piece) {
        const qsizetype count = std::min(piece, text.size() - from);
        const char* bytes = text.data() + from;
        if (m_encoding == Encoding::Windows1252) {
            std::memcpy(room(count), bytes, size_t(count));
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
        if (m_encoding == Encoding::Windows1252) {
            std::memset(room(blanks), ' ', size_t(blanks));
            continue;
        }
        char* out = room(2 * blanks);
        for (qsizetype i = 0; i < blanks; ++i)
            putUtf16(out + 2 * i, u' ');
    }
}

void ResultsText::appendAscii(const char* text, qsizetype count) {
    if (m_encoding == Encoding::Windows1252) {
        std::memcpy(room(count), text, size_t(count));
        return;
    }
    char* out = room(2 * count);
    for (qsizetype i = 0; i < count; ++i)
        putUtf16(out + 2 * i, char16_t(text[i]));
}

} // namespace textquarry
