#pragma once

#include "engine/Extractors.h"

#include <QByteArray>
#include <QStringEncoder>
#include <stdexcept>

class QIODevice;

namespace textquarry::cli {

// The output device refused the rows; the run cannot go on.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes rows as UTF-8, each followed by a terminator byte, through one large
// buffer so that millions of short rows cost a handful of write calls. A
// character that has no UTF-8 form (a lone surrogate) becomes U+FFFD. Rows of
// 8-bit documents can come as their bytes, which skips the detour through
// UTF-16.
class Utf8RowWriter final : public ExtractState::RowSink {
public:
    static constexpr qsizetype DefaultBufferSize = qsizetype(1) << 20;

    Utf8RowWriter(QIODevice& device, char terminator, qsizetype bufferSize = DefaultBufferSize);

    void appendRow(QStringView row, qint64 line) override;
    // A row given as Windows-1252 bytes, turned into UTF-8 straight away.
    void appendWindows1252Row(QByteArrayView row, qint64 line) override;
    // Writes what is still buffered. Throws OutputError.
    void finish();

    qint64 rowCount() const { return m_rowCount; }

private:
    void makeRoom(qsizetype bytes);
    void endRow();
    void writeBuffered();

    QIODevice& m_device;
    const char m_terminator;
    QByteArray m_buffer;
    qsizetype m_used = 0;
    qint64 m_rowCount = 0;
    // Stateless: a row never leaves half a surrogate pair for the next one.
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};

} // namespace textquarry::cli
