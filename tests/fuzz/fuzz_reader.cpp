// A differential fuzz target for the streaming reader on arbitrary bytes: the
// input's first bytes choose the buffer and stretch sizes (tiny, so that every
// piece and stretch boundary case occurs), the window, Match Case and the
// word; the rest is the file, written as it is. Searched as the program
// searches it, in stretches on the worker threads, its rows and their line
// numbers must equal those of the plain reference extractor on the whole file
// read at once, both as the rows reach a sink and as a results list keeps
// them.
//
// A second byte of 128 or more reads the file as Linux text (UTF-8 when it is
// valid UTF-8, lines cut at LF), the word then taken as UTF-8 bytes.
//
// Bits 3 and 4 of the fourth byte both set make the file long: its first
// byte gives the length of a run of the bytes after it (1 to 32), and the run
// is repeated to 1 + the byte's top three bits times 80 KiB (80 to 640 KiB)
// before the rest of the file, so that lines far above 64 KiB occur. Buffers
// and stretches are then a few KiB, to keep each run short.
//
// Run:  scripts/setup.sh fuzz reader -max_total_time=600

#include "engine/rows/RowTable.h"
#include "engine/text/DocumentReader.h"
#include "support/ReferenceExtractor.h"
#include "support/RowList.h"
#include "support/WholeFileSearch.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace textquarry;
using textquarry::test::NumberedRows;

namespace {

const QString& documentPath() {
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("document"));
    return path;
}

// Hands every row to both sinks: 8-bit rows reach the list as their bytes.
class BothSinks final : public ExtractState::RowSink {
public:
    BothSinks(NumberedRows& rows, RowTable& list) : m_rows(rows), m_list(list) {}
    void beginDocument(const QString& path) override { m_list.beginDocument(path); }
    void appendRow(QStringView row, qint64 line) override {
        m_rows.appendRow(row, line);
        m_list.appendRow(row, line);
    }
    void appendWindows1252Row(QByteArrayView row, qint64 line) override {
        m_rows.appendWindows1252Row(row, line);
        m_list.appendWindows1252Row(row, line);
    }

private:
    NumberedRows& m_rows;
    RowTable& m_list;
};

constexpr qsizetype LongUnit = qsizetype(80) * 1024;

// The file's bytes with their run repeated to repeat times LongUnit.
QByteArray lengthened(const QByteArray& bytes, int repeat) {
    if (repeat == 0 || bytes.isEmpty())
        return bytes;
    const qsizetype runLength =
        std::min<qsizetype>(1 + static_cast<unsigned char>(bytes.at(0)) % 32, bytes.size() - 1);
    if (runLength == 0)
        return bytes;
    const QByteArray run = bytes.mid(1, runLength);
    const qsizetype wanted = repeat * LongUnit;
    return run.repeated((wanted + runLength - 1) / runLength) + bytes.mid(1 + runLength);
}

[[noreturn]] void fail(const char* what, const SearchBuffers& buffers,
                       const SearchOptions& options) {
    std::fprintf(stderr, "%s (buffer %lld, stretch %lld, window %d..%d)\n", what,
                 static_cast<long long>(buffers.bufferBytes),
                 static_cast<long long>(buffers.stretchBytes), options.window.first,
                 options.window.last);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5)
        return 0;
    const int repeat = (data[3] & 0x18) == 0x18 ? 1 + (data[3] >> 5) : 0;
    SearchBuffers buffers;
    buffers.bufferBytes = (16 + data[0] % 48) * (repeat > 0 ? 256 : 1);
    buffers.stretchBytes = (1 + data[1] % 96) * (repeat > 0 ? 1024 : 1);
    SearchOptions options;
    options.window = {int(data[2] % 7) - 3, int(data[2] / 7 % 7) - 3};
    if (options.window.first > options.window.last)
        std::swap(options.window.first, options.window.last);
    options.matchCase = data[3] & 1;
    options.countLines = true;
    options.textFormat = data[1] >= 128 ? TextFormat::Linux : TextFormat::Windows;
    const std::size_t wordLength = std::min<std::size_t>(data[3] >> 1 & 3, size - 4);
    const auto* wordBytes = reinterpret_cast<const char*>(data + 4);
    options.word = options.textFormat == TextFormat::Linux
                       ? QString::fromUtf8(wordBytes, qsizetype(wordLength))
                       : QString::fromLatin1(wordBytes, qsizetype(wordLength));
    const QByteArray bytes =
        lengthened(QByteArray(reinterpret_cast<const char*>(data + 4 + wordLength),
                              qsizetype(size - 4 - wordLength)),
                   repeat);
    {
        QFile file(documentPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            std::abort();
    }

    NumberedRows engine;
    RowTable list({QStringLiteral("Results")});
    BothSinks both(engine, list);
    textquarry::test::searchWholeFile(documentPath(), options, both, buffers);

    // Linux text is read by the reference's own rules; an empty file reads as
    // the text "empty file" in both formats.
    const QString text = options.textFormat == TextFormat::Windows
                             ? ReadDocument(documentPath()).text()
                         : bytes.isEmpty() ? QStringLiteral("empty file")
                                           : Reference::decode(bytes, TextFormat::Linux);
    const QList<Reference::NumberedRow> expected =
        Reference::numberedRows(text, options.window.first, options.window.last, options.word,
                                options.matchCase, options.textFormat);
    if (engine.rows != expected)
        fail("rows differ", buffers, options);
    if (list.itemCount() != expected.size())
        fail("the list holds another number of rows", buffers, options);
    for (int position = 1; position <= list.itemCount(); ++position) {
        const Reference::NumberedRow& row = expected.at(position - 1);
        if (list.itemLength(position) != row.text.size() || list.itemText(position) != row.text ||
            list.itemSourceLine(position) != row.line)
            fail("a row of the list differs", buffers, options);
    }
    return 0;
}
