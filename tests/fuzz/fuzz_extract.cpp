// A differential fuzz target for reading, cutting and extracting: the input's
// first bytes choose the mode, Match Case, the encoding, the text format, x,
// y and the word; the rest is the document. The engine's rows must equal those of the plain
// reference extractor written from the rules.
//
// Run:  scripts/setup.sh fuzz extract -max_total_time=60

#include "engine/search/Extractors.h"
#include "engine/text/DocumentReader.h"
#include "support/ModeWindows.h"
#include "support/ReferenceExtractor.h"
#include "support/RowList.h"

#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace textquarry;

namespace {

QList<int> offsets(ExtractState::ExtractionWindow window) {
    QList<int> list;
    for (int offset = window.first; offset <= window.last; ++offset)
        list << offset;
    return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5)
        return 0;
    const int mode = data[0] % 12;
    const bool matchCase = data[1] & 1;
    const bool utf16 = data[1] & 2;
    const qint32 x = qint32(data[2] % 9) - 2;
    const qint32 y = qint32(data[3] % 9) - 2;
    const std::size_t wordLength = std::min<std::size_t>(data[4] % 6, size - 5);
    const char* rest = reinterpret_cast<const char*>(data + 5);
    const QString word = QString::fromLatin1(rest, qsizetype(wordLength));
    const QByteArray bytes(rest + wordLength, qsizetype(size - 5 - wordLength));

    // Linux text decodes the bytes by its own rules (UTF-8 when they are
    // valid, UTF-16 by the first byte) and cuts lines at LF.
    const TextFormat format = data[1] & 4 ? TextFormat::Linux : TextFormat::Windows;
    const textquarry::Document document =
        format == TextFormat::Linux
            ? DecodeDocument(bytes, format)
            : textquarry::Document(utf16 ? textquarry::Document::Encoding::Utf16LE
                                         : textquarry::Document::Encoding::Windows1252,
                                   bytes);
    const QString caption = ExtractState::ModeCaptions().at(mode);
    const bool variable = ExtractState::IsVariableModeCaption(caption);
    const ExtractState::ExtractionWindow window =
        variable ? ExtractState::WindowAboveBelow(x, y)
                 : *ExtractState::FixedWindowForCaption(caption);

    test::RowList engine;
    ExtractState::ExtractRows(document, window, word, matchCase, engine, format);

    const QString text = document.text();
    const QStringList blocks =
        variable ? Reference::extractAboveBelow(text, x, y, word, matchCase, format)
                 : Reference::extract(text, offsets(window), word, matchCase, format);
    if (engine.rows != Reference::rowsOf(blocks)) {
        std::fprintf(stderr, "rows differ in mode %d (match case %d, utf16 %d, linux %d)\n", mode,
                     int(matchCase), int(utf16), int(format == TextFormat::Linux));
        for (const QString& row : engine.rows)
            std::fprintf(stderr, "engine:    [%s]\n", qUtf8Printable(row));
        for (const QString& row : Reference::rowsOf(blocks))
            std::fprintf(stderr, "reference: [%s]\n", qUtf8Printable(row));
        std::abort();
    }
    return 0;
}
