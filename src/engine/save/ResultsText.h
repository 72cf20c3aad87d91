#pragma once

#include "engine/rows/ReportList.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

namespace textquarry {

// Where the bytes of the results file go as they are made.
class ResultsTextSink {
public:
    virtual ~ResultsTextSink() = default;
    virtual void write(QByteArrayView bytes) = 0;
};

// Makes the results file's bytes in one pass, in linear time, through one
// buffer that goes to the sink whenever it holds a flush size's worth; the
// text is never held whole. Windows-1252 text has one byte a character and
// leaves out the byte-order mark U+FEFF; UTF-16 little-endian text starts
// with its own mark FF FE; UTF-8 text (Linux text) has no mark, leaves U+FEFF
// out too, writes a lone surrogate as U+FFFD and ends its lines with LF alone.
// The caller chooses the encoding before the first character.
class ResultsText final : public CellTextOut {
public:
    enum class Encoding { Windows1252, Utf16LE, Utf8 };
    static constexpr qsizetype DefaultFlushSize = qsizetype(1) << 20;

    ResultsText(Encoding encoding, ResultsTextSink& sink, qsizetype flushSize = DefaultFlushSize);

    Encoding encoding() const { return m_encoding; }

    // Each returns the number of characters it wrote. In Windows-1252 text a
    // character without a byte becomes "?", which only a list changed while
    // it was being written can bring.
    qsizetype append(QStringView text) override;
    qsizetype appendWindows1252(QByteArrayView text) override;
    void appendBlanks(qsizetype count);
    void appendTab() { appendAscii("\t", 1); }
    void appendLineEnd() {
        if (m_encoding == Encoding::Utf8)
            appendAscii("\n", 1);
        else
            appendAscii("\r\n", 2);
    }

    // How many more bytes than characters (UTF-16 units) a text takes in
    // UTF-8 text, a left-out mark counting as a blank.
    static qsizetype utf8ExtraBytes(QStringView text);
    static qsizetype utf8ExtraBytes(QByteArrayView windows1252);

    // Hands what is still buffered to the sink.
    void finish();

private:
    // Room for count more bytes (at most half the flush size), the buffer
    // first going to the sink when it would overflow; the place to write them.
    char* room(qsizetype count);
    void appendAscii(const char* text, qsizetype count);
    qsizetype appendUtf8(QStringView text);
    void flush();

    Encoding m_encoding;
    ResultsTextSink& m_sink;
    qsizetype m_flushSize;
    QByteArray m_buffer;
    qsizetype m_used = 0;
};

} // namespace textquarry
