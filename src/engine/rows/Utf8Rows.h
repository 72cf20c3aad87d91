#pragma once

#include "RowSink.h"

#include <QByteArray>
#include <QStringEncoder>
#include <functional>

namespace textquarry {

// Turns rows into UTF-8 text, each row followed by a terminator byte, through
// one buffer: with an outlet the buffer goes there whenever it is full, so
// that millions of short rows cost a handful of writes; without one the text
// gathers in the buffer. A character that has no UTF-8 form (a lone
// surrogate) becomes U+FFFD. Rows of 8-bit documents come as their bytes,
// which skips the detour through UTF-16.
class Utf8Rows : public ExtractState::RowSink {
public:
    static constexpr qsizetype DefaultBufferSize = qsizetype(1) << 20;
    using Outlet = std::function<void(QByteArrayView text)>;

    explicit Utf8Rows(char terminator, Outlet outlet = {},
                      qsizetype bufferSize = DefaultBufferSize);

    void appendRow(QStringView row, qint64 line) override;
    void appendWindows1252Row(QByteArrayView row, qint64 line) override;
    // Rows of UTF-8 documents are copied as they are.
    void appendUtf8Row(QByteArrayView row, qint64 line) override;
    // Rows already turned into text (each with its terminator).
    void appendText(QByteArrayView text, qint64 rows);

    // Hands what is still buffered to the outlet.
    void finish();
    // Without an outlet: the text gathered so far, which the rows leave.
    QByteArray takeText();
    // Without an outlet: gathers the text into this buffer's memory (one
    // handed back from earlier rows), instead of memory of its own.
    void reuse(QByteArray&& buffer);

    qint64 rowCount() const { return m_rowCount; }

    // A row's text as UTF-8, added to the end of out.
    static void appendUtf8(QByteArray& out, QByteArrayView windows1252);
    static void appendUtf8(QByteArray& out, QStringView text);

private:
    char* room(qsizetype bytes);
    void grow(qsizetype size);
    void endRow();
    void flush();

    const char m_terminator;
    Outlet m_outlet;
    qsizetype m_bufferSize;
    QByteArray m_buffer;
    qsizetype m_used = 0;
    qint64 m_rowCount = 0;
    // Stateless: a row never leaves half a surrogate pair for the next one.
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};

} // namespace textquarry
