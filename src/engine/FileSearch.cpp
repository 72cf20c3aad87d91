/*
 * Searches one file in pieces. PlanFile opens the file once, chooses whether it is read whole into
 * memory or read in place in stretches of a fixed unit count, and takes the encoding from the
 * first byte. SearchStretch then scans one stretch through a LineScan::RangeScanner and passes its
 * rows to a RowSink. A plan must come from PlanFile before SearchStretch uses it, and stretch
 * numbers run from 0 to stretchCount - 1. Byte and UTF-16 scans each reuse their own storage in
 * SearchBuffers.
 */
#include "FileSearch.h"

#include "Failure.h"
#include "LineScan.h"
#include "ReadableFile.h"
#include "RowEmitter.h"
#include "UnitSource.h"

#include <QDir>

namespace textquarry {

namespace {

QString describe(const QString& problem, const QString& path) {
    return QStringLiteral("%1: %2").arg(problem, QDir::toNativeSeparators(path));
}

template <class Unit>
qint64 scan(const UnitSource<Unit>& source, qint64 begin, qint64 end, const SearchOptions& options,
            const SearchBuffers& buffers, ScanStorage<Unit>& storage, const std::stop_token& stop,
            ExtractState::RowSink& rows) {
    LineScan::ScanRequest request;
    request.word = options.word;
    request.matchCase = options.matchCase;
    request.window = options.window;
    request.countLines = options.countLines;
    request.rangeBegin = begin;
    request.rangeEnd = end;
    // Example: a buffer of 8 bytes read as UTF-16 would give 4 units, which is raised to the
    // minimum of 16.
    request.bufferUnits = std::max<qsizetype>(buffers.bufferBytes / qsizetype(sizeof(Unit)), 16);
    request.stop = stop;
    ExtractState::RowEmitter<Unit> emitter(rows, StretchFirstLine);
    return LineScan::RangeScanner<Unit, ExtractState::RowEmitter<Unit>>(source, request, emitter,
                                                                        storage)
        .run()
        .linesOwned;
}

template <class Unit>
qint64 scanMemory(const Document& document, const SearchOptions& options, SearchBuffers& buffers,
                  ScanStorage<Unit>& storage, const std::stop_token& stop,
                  ExtractState::RowSink& rows) {
    const auto* data = reinterpret_cast<const Unit*>(document.bytes().constData());
    const UnitSource<Unit> source(data, document.size());
    // A range from 0 to -1 covers the whole document, the same end as the last stretch in
    // SearchStretch.
    return scan(source, 0, -1, options, buffers, storage, stop, rows);
}

} // namespace

FilePlan PlanFile(const QString& path, qint64 stretchBytes, ReadableFile& file) {
    FilePlan plan;
    const OpenedFile opened = file.openForReading(path);
    switch (opened.kind) {
    case OpenedFile::Kind::Missing:
        // A missing file is no failure here: the plan comes back as constructed.
        return plan;
    case OpenedFile::Kind::Unreadable:
        throwFailure(describe(opened.problem, path));
    case OpenedFile::Kind::Folder:
        throwFailure(describe(QStringLiteral("Is a folder"), path));
    case OpenedFile::Kind::Device:
        throwFailure(describe(QStringLiteral("Is a device, not a file"), path));
    case OpenedFile::Kind::Stream:
        // A pipe cannot be read back: it is read whole, as the reader does.
        plan.kind = FilePlan::Kind::Memory;
        plan.memory = ReadDocument(path);
        plan.encoding = plan.memory.encoding();
        return plan;
    case OpenedFile::Kind::Regular:
        break;
    }
    char first = 0;
    // A file of size 0, or one whose first byte cannot be read, is treated as empty.
    if (opened.size < 1 || file.read(0, &first, 1) < 1) {
        // An empty file reads as the text "empty file".
        plan.kind = FilePlan::Kind::Memory;
        plan.memory = Document(Document::Encoding::Windows1252, QByteArrayLiteral("empty file"));
        return plan;
    }
    // Only the first byte decides; a mark of either byte order is kept.
    const auto firstByte = static_cast<unsigned char>(first);
    plan.kind = FilePlan::Kind::Seekable;
    plan.encoding = firstByte == 0xFF || firstByte == 0xFE ? Document::Encoding::Utf16LE
                                                           : Document::Encoding::Windows1252;
    const qint64 unitBytes = plan.encoding == Document::Encoding::Utf16LE ? 2 : 1;
    // Example: a UTF-16 file of 7 bytes gives 3 units.
    plan.units = opened.size / unitBytes; // a final odd byte of UTF-16 is no character
    // Each stretch has at least one unit, and the count is rounded up. A Windows-1252 file of
    // 10,000 bytes with 4096-byte stretches gives 4096 units and (10000 + 4095) / 4096 = 3
    // stretches. The same bytes as UTF-16 give 5000 units and 2048-unit stretches, again 3.
    plan.stretchUnits = std::max<qint64>(stretchBytes / unitBytes, 1);
    plan.stretchCount =
        int(std::max<qint64>((plan.units + plan.stretchUnits - 1) / plan.stretchUnits, 1));
    return plan;
}

// The same as above, with a ReadableFile of its own.
FilePlan PlanFile(const QString& path, qint64 stretchBytes) {
    ReadableFile file;
    return PlanFile(path, stretchBytes, file);
}

qint64 SearchStretch(const QString& path, const FilePlan& plan, int stretch,
                     const SearchOptions& options, ExtractState::RowSink& rows,
                     SearchBuffers& buffers, const std::stop_token& stop, ReadableFile* openFile) {
    const bool utf16 = plan.encoding == Document::Encoding::Utf16LE;
    // With openOnly nothing is read: the file has only been planned.
    if (options.openOnly)
        return 0;
    switch (plan.kind) {
    case FilePlan::Kind::Missing:
        return 0;
    case FilePlan::Kind::Memory:
        // A plan held in memory is scanned whole, whatever stretch is asked for.
        return utf16 ? scanMemory(plan.memory, options, buffers, buffers.units, stop, rows)
                     : scanMemory(plan.memory, options, buffers, buffers.bytes, stop, rows);
    case FilePlan::Kind::Seekable:
        break;
    }
    ReadableFile ownFile;
    // Uses the caller's file when it is given and open. Otherwise a local file is opened for this
    // call alone.
    ReadableFile& file = openFile && openFile->isOpen() ? *openFile : ownFile;
    if (!file.isOpen())
        file.open(path);
    const qint64 begin = qint64(stretch) * plan.stretchUnits;
    // With 4096-unit stretches and 3 stretches, stretch 1 covers 4096 to 8192. Stretch 2 starts at
    // 8192 and ends at -1, the end of the file, so the last stretch also takes any remainder.
    const qint64 end = stretch + 1 >= plan.stretchCount ? -1 : begin + plan.stretchUnits;
    if (utf16) {
        // The source spans plan.units, so a final odd byte of UTF-16 is never read.
        const UnitSource<char16_t> source(file, plan.units);
        return scan(source, begin, end, options, buffers, buffers.units, stop, rows);
    }
    const UnitSource<char> source(file, plan.units);
    return scan(source, begin, end, options, buffers, buffers.bytes, stop, rows);
}

} // namespace textquarry
