/*
 * Searches a whole in-memory document with a line scan and gives every row it yields to a RowSink.
 * It also gives sinks a default way to take Windows-1252 rows, by decoding them to UTF-16 before
 * appendRow.
 */
#include "Extractors.h"

#include "LargePages.h"
#include "LineScan.h"
#include "RowEmitter.h"
#include "Windows1252.h"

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
    // Lines are always counted here, so each row of a block carries its line number.
    request.countLines = true;
    RowEmitter<Unit> emitter(sink, 1);
    ScanStorage<Unit> storage;
    LineScan::RangeScanner<Unit, RowEmitter<Unit>>(source, request, emitter, storage).run();
}

} // namespace

void RowSink::appendWindows1252Row(QByteArrayView row, qint64 line) {
    const qsizetype size = row.size();
    // The buffer is only reallocated for a row longer than its capacity, so it grows to the
    // longest row. Each byte decodes to one UTF-16 unit, so the byte count is the unit count.
    if (size > m_decoded.capacity()) {
        m_decoded = QString(size, Qt::Uninitialized);
        preferLargePages(m_decoded.data(), size * qsizetype(sizeof(QChar)));
    }
    m_decoded.resize(size);
    Windows1252::decodeInto(reinterpret_cast<char16_t*>(m_decoded.data()), row.data(), size);
    appendRow(m_decoded, line);
}

ExtractionWindow WindowAboveBelow(qint32 above, qint32 below) {
    // Example: above 2 and below -1 give {-2, 0}.
    return {-std::max(above, 0), std::max(below, 0)};
}

void ExtractRows(const Document& document, ExtractionWindow window, QStringView word,
                 bool matchCase, RowSink& sink) {
    // The encoding picks the unit type: UTF-16 units for Utf16LE, single bytes otherwise.
    if (document.encoding() == Document::Encoding::Utf16LE) {
        const QStringView text = document.utf16View();
        emitRows(text.utf16(), text.size(), window, word, matchCase, sink);
    } else {
        const QByteArray& bytes = document.bytes();
        emitRows(bytes.constData(), bytes.size(), window, word, matchCase, sink);
    }
}

} // namespace textquarry::ExtractState
