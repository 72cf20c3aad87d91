#include "Extractors.h"

#include "LineScan.h"
#include "RowEmitter.h"
#include "engine/system/LargePages.h"
#include "engine/text/Windows1252.h"

#include <algorithm>

namespace textquarry::ExtractState {

namespace {

template <class Unit>
void emitRows(const Unit* data, qsizetype size, ExtractionWindow window, QStringView word,
              bool matchCase, RowSink& sink) {
    const UnitSource<Unit> source(data, size);
    LineScan::ScanRequest request;
    request.word = word;
    request.matchCase = matchCase;
    request.window = window;
    request.countLines = true;
    RowEmitter<Unit> emitter(sink, 1);
    ScanStorage<Unit> storage;
    LineScan::RangeScanner<Unit, RowEmitter<Unit>>(source, request, emitter, storage).run();
}

} // namespace

void ExtractRows(const Document& document, ExtractionWindow window, QStringView word,
                 bool matchCase, RowSink& sink) {
    if (document.encoding() == Document::Encoding::Utf16LE) {
        const QStringView text = document.utf16View();
        emitRows(text.utf16(), text.size(), window, word, matchCase, sink);
    } else {
        const QByteArray& bytes = document.bytes();
        emitRows(bytes.constData(), bytes.size(), window, word, matchCase, sink);
    }
}

} // namespace textquarry::ExtractState
