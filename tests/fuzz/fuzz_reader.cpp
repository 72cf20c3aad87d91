// A differential fuzz target for the streaming reader on arbitrary bytes: the
// input's first bytes choose the buffer and stretch sizes (tiny, so that every
// piece and stretch boundary case occurs), the window, Match Case and the
// word; the rest is the file, written as it is. Searched as the program
// searches it, in stretches on the worker threads, its rows and their line
// numbers must equal those of the plain reference extractor on the whole file
// read at once.
//
// Run:  scripts/setup.sh fuzz reader -max_total_time=600

#include "engine/DocumentReader.h"
#include "support/ReferenceExtractor.h"
#include "support/RowList.h"
#include "support/WholeFileSearch.h"

#include <QFile>
#include <QTemporaryDir>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5)
        return 0;
    SearchBuffers buffers;
    buffers.bufferBytes = 16 + data[0] % 48;
    buffers.stretchBytes = 1 + data[1] % 96;
    SearchOptions options;
    options.window = {int(data[2] % 7) - 3, int(data[2] / 7 % 7) - 3};
    if (options.window.first > options.window.last)
        std::swap(options.window.first, options.window.last);
    options.matchCase = data[3] & 1;
    options.countLines = true;
    const std::size_t wordLength = std::min<std::size_t>(data[3] >> 1 & 3, size - 4);
    options.word =
        QString::fromLatin1(reinterpret_cast<const char*>(data + 4), qsizetype(wordLength));
    const QByteArray bytes(reinterpret_cast<const char*>(data + 4 + wordLength),
                           qsizetype(size - 4 - wordLength));
    {
        QFile file(documentPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            std::abort();
    }

    NumberedRows engine;
    textquarry::test::searchWholeFile(documentPath(), options, engine, buffers);

    const QList<Reference::NumberedRow> expected =
        Reference::numberedRows(ReadDocument(documentPath()).text(), options.window.first,
                                options.window.last, options.word, options.matchCase);
    if (engine.rows != expected) {
        std::fprintf(stderr, "rows differ (buffer %lld, stretch %lld, window %d..%d)\n",
                     static_cast<long long>(buffers.bufferBytes),
                     static_cast<long long>(buffers.stretchBytes), options.window.first,
                     options.window.last);
        std::abort();
    }
    return 0;
}
