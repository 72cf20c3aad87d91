#include "Utf8RowWriter.h"

#include "engine/Windows1252.h"

#include <QIODevice>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace textquarry::cli {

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

Utf8RowWriter::Utf8RowWriter(QIODevice& device, char terminator, qsizetype bufferSize)
    : m_device(device), m_terminator(terminator),
      m_buffer(std::max<qsizetype>(bufferSize, 4 * MaxBytesPerUnit), Qt::Uninitialized) {}

void Utf8RowWriter::appendRow(QStringView row, qint64) {
    // Long rows go through in pieces that fit the buffer; a piece never ends
    // between the two halves of a surrogate pair.
    const qsizetype pieceUnits = m_buffer.size() / MaxBytesPerUnit;
    while (!row.isEmpty()) {
        qsizetype take = std::min(row.size(), pieceUnits);
        if (take < row.size() && row.at(take - 1).isHighSurrogate())
            --take;
        const QStringView piece = row.first(take);
        makeRoom(take * MaxBytesPerUnit);
        char* const end = m_encoder.appendToBuffer(m_buffer.data() + m_used, piece);
        m_used = end - m_buffer.constData();
        row = row.sliced(take);
    }
    endRow();
}

void Utf8RowWriter::appendWindows1252Row(QByteArrayView row, qint64) {
    const char* bytes = row.data();
    qsizetype size = row.size();
    const qsizetype pieceBytes = m_buffer.size() / MaxBytesPerUnit;
    while (size > 0) {
        const qsizetype take = std::min(size, pieceBytes);
        makeRoom(take * MaxBytesPerUnit);
        char* const end = ConvertWindows1252(m_buffer.data() + m_used, bytes, take);
        m_used = end - m_buffer.constData();
        bytes += take;
        size -= take;
    }
    endRow();
}

void Utf8RowWriter::endRow() {
    makeRoom(1);
    m_buffer.data()[m_used++] = m_terminator;
    ++m_rowCount;
}

void Utf8RowWriter::finish() {
    writeBuffered();
}

void Utf8RowWriter::makeRoom(qsizetype bytes) {
    if (m_used + bytes > m_buffer.size())
        writeBuffered();
}

void Utf8RowWriter::writeBuffered() {
    qsizetype done = 0;
    while (done < m_used) {
        const qint64 written = m_device.write(m_buffer.constData() + done, m_used - done);
        if (written <= 0)
            throw OutputError(m_device.errorString().toStdString());
        done += written;
    }
    m_used = 0;
}

} // namespace textquarry::cli
