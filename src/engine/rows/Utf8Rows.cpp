#include "Utf8Rows.h"

#include "engine/system/BulkMemory.h"
#include "engine/text/Windows1252.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace textquarry {

namespace {
// UTF-8 takes at most three bytes per UTF-16 unit, and so per 8-bit byte.
constexpr qsizetype MaxBytesPerUnit = 3;

// The UTF-8 form of every Windows-1252 byte.
struct Utf8Form {
    std::array<char, MaxBytesPerUnit> bytes{};
    qsizetype length = 0;
};

const std::array<Utf8Form, 256>& Windows1252ToUtf8() {
    static const std::array<Utf8Form, 256> table = [] {
        std::array<Utf8Form, 256> forms;
        for (int byte = 0; byte < 256; ++byte) {
            const char16_t unit = Windows1252::toUnicode(static_cast<unsigned char>(byte));
            const QByteArray utf8 = QString(QChar(unit)).toUtf8();
            Utf8Form& form = forms[byte];
            form.length = utf8.size();
            std::copy(utf8.cbegin(), utf8.cend(), form.bytes.begin());
        }
        return forms;
    }();
    return table;
}

// Converts size bytes into out, which has room for three bytes per byte;
// runs of ASCII are copied sixteen bytes at a time. Returns the end.
char* ConvertWindows1252(char* out, const char* in, qsizetype size) {
    constexpr std::uint64_t HighBits = 0x8080808080808080ull;
    const std::array<Utf8Form, 256>& forms = Windows1252ToUtf8();
    qsizetype i = 0;
    while (i < size) {
        while (size - i >= 16) {
            std::uint64_t low;
            std::uint64_t high;
            std::memcpy(&low, in + i, 8);
            std::memcpy(&high, in + i + 8, 8);
            if (((low | high) & HighBits) != 0)
                break;
            std::memcpy(out, in + i, 16);
            out += 16;
            i += 16;
        }
        // Byte by byte through the next sixteen (or the tail).
        for (const qsizetype stop = std::min(size, i + 16); i < stop; ++i) {
            const Utf8Form& form = forms[static_cast<unsigned char>(in[i])];
            std::memcpy(out, form.bytes.data(), MaxBytesPerUnit);
            out += form.length;
        }
    }
    return out;
}

} // namespace

Utf8Rows::Utf8Rows(char terminator, Outlet outlet, qsizetype bufferSize)
    : m_terminator(terminator), m_outlet(std::move(outlet)),
      m_bufferSize(std::max<qsizetype>(bufferSize, 4 * MaxBytesPerUnit)) {
    if (m_outlet)
        m_buffer = QByteArray(m_bufferSize, Qt::Uninitialized);
}

char* Utf8Rows::room(qsizetype bytes) {
    if (m_used + bytes > m_buffer.size()) {
        if (m_outlet)
            flush();
        else
            grow(std::max(m_used + bytes, 2 * m_buffer.size() + 4096));
    }
    return m_buffer.data() + m_used;
}

// The text grows into a new buffer whose pages are mapped at once, not one
// fault at a time as rows fill them.
void Utf8Rows::grow(qsizetype size) {
    QByteArray grown(size, Qt::Uninitialized);
    BulkMemory::populate(grown.data() + m_used, size_t(size - m_used));
    std::memcpy(grown.data(), m_buffer.constData(), size_t(m_used));
    m_buffer.swap(grown);
}

void Utf8Rows::appendRow(QStringView row, qint64) {
    // Long rows go through in pieces that fit the buffer; a piece never ends
    // between the two halves of a surrogate pair.
    const qsizetype pieceUnits = m_bufferSize / MaxBytesPerUnit;
    while (!row.isEmpty()) {
        qsizetype take = std::min(row.size(), pieceUnits);
        if (take < row.size() && row.at(take - 1).isHighSurrogate())
            --take;
        char* const end = m_encoder.appendToBuffer(room(take * MaxBytesPerUnit), row.first(take));
        m_used = end - m_buffer.constData();
        row = row.sliced(take);
    }
    endRow();
}

void Utf8Rows::appendWindows1252Row(QByteArrayView row, qint64) {
    const char* bytes = row.data();
    qsizetype size = row.size();
    const qsizetype pieceBytes = m_bufferSize / MaxBytesPerUnit;
    while (size > 0) {
        const qsizetype take = std::min(size, pieceBytes);
        char* const end = ConvertWindows1252(room(take * MaxBytesPerUnit), bytes, take);
        m_used = end - m_buffer.constData();
        bytes += take;
        size -= take;
    }
    endRow();
}

void Utf8Rows::appendUtf8Row(QByteArrayView row, qint64) {
    const char* bytes = row.data();
    qsizetype size = row.size();
    while (size > 0) {
        const qsizetype take = std::min(size, m_bufferSize);
        std::memcpy(room(take), bytes, size_t(take));
        m_used += take;
        bytes += take;
        size -= take;
    }
    endRow();
}

void Utf8Rows::appendText(QByteArrayView text, qint64 rows) {
    m_rowCount += rows;
    if (text.isEmpty())
        return; // a part without rows has no text, not even a buffer
    if (m_outlet && text.size() > m_bufferSize) {
        flush();
        m_outlet(text);
    } else {
        std::memcpy(room(text.size()), text.data(), size_t(text.size()));
        m_used += text.size();
    }
}

void Utf8Rows::endRow() {
    *room(1) = m_terminator;
    ++m_used;
    ++m_rowCount;
}

void Utf8Rows::finish() {
    flush();
}

void Utf8Rows::flush() {
    if (m_outlet && m_used > 0)
        m_outlet(QByteArrayView(m_buffer.constData(), m_used));
    if (m_outlet)
        m_used = 0;
}

void Utf8Rows::appendUtf8(QByteArray& out, QByteArrayView windows1252) {
    const qsizetype start = out.size();
    out.resize(start + MaxBytesPerUnit * windows1252.size());
    char* const end =
        ConvertWindows1252(out.data() + start, windows1252.data(), windows1252.size());
    out.truncate(end - out.constData());
}

void Utf8Rows::appendUtf8(QByteArray& out, QStringView text) {
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const qsizetype start = out.size();
    out.resize(start + MaxBytesPerUnit * text.size());
    char* const end = encoder.appendToBuffer(out.data() + start, text);
    out.truncate(end - out.constData());
}

void Utf8Rows::reuse(QByteArray&& buffer) {
    if (m_outlet || m_used > 0)
        return;
    m_buffer = std::move(buffer);
    m_buffer.resize(0);
}

QByteArray Utf8Rows::takeText() {
    m_buffer.truncate(m_used);
    m_used = 0;
    return std::exchange(m_buffer, QByteArray());
}

} // namespace textquarry
