#include "Utf8RowWriter.h"

#include <QIODevice>
#include <algorithm>

namespace tq::cli {

namespace {
// UTF-8 takes at most three bytes per UTF-16 unit.
constexpr qsizetype MaxBytesPerUnit = 3;
} // namespace

Utf8RowWriter::Utf8RowWriter(QIODevice& device, char terminator, qsizetype bufferSize)
    : m_device(device), m_terminator(terminator),
      m_buffer(std::max<qsizetype>(bufferSize, 4 * MaxBytesPerUnit), Qt::Uninitialized) {}

void Utf8RowWriter::appendRow(QStringView row) {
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
    makeRoom(1);
    m_buffer[m_used++] = m_terminator;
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

} // namespace tq::cli
