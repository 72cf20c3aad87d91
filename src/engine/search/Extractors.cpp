/*
 * Scans a whole document held in memory once and hands every row it yields to the sink.
 * ExtractRows chooses the line ends from the text format. extractWith chooses the unit type and
 * the word finder from the document's encoding. emitRows builds the scan request and runs one
 * RangeScanner over the full text with a RowEmitter.
 */
#include "Extractors.h"

#include "LineScan.h"
#include "RowEmitter.h"
#include "engine/system/LargePages.h"
#include "engine/text/Utf8WordFinder.h"
#include "engine/text/Windows1252.h"

#include <algorithm>

namespace textquarry::ExtractState {

namespace {

template <class Unit, class Ends, class Finder, bool Utf8>
void emitRows(const Unit* data, qsizetype size, ExtractionWindow window, QStringView word,
              bool matchCase, RowSink& sink) {
    const UnitSource<Unit> source(data, size);
    LineScan::ScanRequest request;
    request.word = word;
    request.matchCase = matchCase;
    request.window = window;
    request.countLines = true;
    // Rows are numbered from 1 for the document's first line. A stretch search instead starts at
    // StretchFirstLine and gets its real numbers later.
    RowEmitter<Unit, Utf8> emitter(sink, 1);
    // The scan storage is made anew for each call, not reused from call to call.
    ScanStorage<Unit, Finder> storage;
    LineScan::RangeScanner<Unit, RowEmitter<Unit, Utf8>, Ends, Finder>(source, request, emitter,
                                                                       storage)
        .run();
}

template <class Ends>
void extractWith(const Document& document, ExtractionWindow window, QStringView word,
                 bool matchCase, RowSink& sink) {
    const QByteArray& bytes = document.bytes();
    switch (document.encoding()) {
    case Document::Encoding::Utf16LE: {
        // UTF-16 text is scanned as char16_t units. Both 8-bit encodings scan the raw bytes, UTF-8
        // with Utf8WordFinder and the emitter's UTF-8 flag set.
        const QStringView text = document.utf16View();
        emitRows<char16_t, Ends, WordFinder<char16_t>, false>(text.utf16(), text.size(), window,
                                                              word, matchCase, sink);
        return;
    }
    case Document::Encoding::Utf8:
        emitRows<char, Ends, Utf8WordFinder, true>(bytes.constData(), bytes.size(), window, word,
                                                   matchCase, sink);
        return;
    case Document::Encoding::Windows1252:
        emitRows<char, Ends, WordFinder<char>, false>(bytes.constData(), bytes.size(), window, word,
                                                      matchCase, sink);
        return;
    }
}

} // namespace

void ExtractRows(const Document& document, ExtractionWindow window, QStringView word,
                 bool matchCase, RowSink& sink, TextFormat format) {
    if (format == TextFormat::Linux)
        extractWith<LineScan::LfEnds>(document, window, word, matchCase, sink);
    else
        extractWith<LineScan::CrLfEnds>(document, window, word, matchCase, sink);
}

} // namespace textquarry::ExtractState
