#include "FileSearch.h"

#include "LineScan.h"
#include "RowEmitter.h"
#include "engine/system/Failure.h"
#include "engine/text/UnitSource.h"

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
    return scan(source, 0, -1, options, buffers, storage, stop, rows);
}

} // namespace

namespace {

// A pipe cannot be read back: it is read whole, as the reader does, through
// the handle it was opened with.
Document readStream(InputFile& file, const std::stop_token& stop) {
    constexpr qint64 Piece = qint64(1) << 20;
    QByteArray bytes;
    while (!stop.stop_requested()) {
        const qsizetype used = bytes.size();
        bytes.resize(used + Piece);
        const qint64 read = file.read(used, bytes.data() + used, Piece);
        bytes.truncate(used + read);
        if (read == 0)
            break;
    }
    if (bytes.isEmpty())
        return Document(Document::Encoding::Windows1252, QByteArrayLiteral("empty file"));
    const auto firstByte = static_cast<unsigned char>(bytes.front());
    const bool utf16 = firstByte == 0xFF || firstByte == 0xFE;
    return Document(utf16 ? Document::Encoding::Utf16LE : Document::Encoding::Windows1252,
                    std::move(bytes));
}

bool holdsNulNearStart(QByteArrayView bytes) {
    return bytes.first(std::min(bytes.size(), qsizetype(NulLookBytes))).contains('\0');
}

} // namespace

FilePlan PlanFile(FileOpener& opener, const QString& path, qint64 stretchBytes, bool lookForNul,
                  const std::stop_token& stop) {
    // A file read on demand is looked at for a NUL byte as its first stretch
    // is read (SearchStretch); one held in memory here.
    FilePlan plan;
    plan.path = path;
    OpenedFile opened = opener.open(path);
    plan.identity = opened.identity;
    switch (opened.kind) {
    case OpenedFile::Kind::Missing:
        return plan;
    case OpenedFile::Kind::Unreadable:
        throwFailure(describe(opened.problem, path));
    case OpenedFile::Kind::Folder:
        throwFailure(describe(QStringLiteral("Is a folder"), path));
    case OpenedFile::Kind::Device:
        throwFailure(describe(QStringLiteral("Is a device, not a file"), path));
    case OpenedFile::Kind::Stream:
        plan.kind = FilePlan::Kind::Memory;
        plan.memory = readStream(*opened.file, stop);
        plan.encoding = plan.memory.encoding();
        plan.holdsNul = lookForNul && plan.encoding == Document::Encoding::Windows1252 &&
                        holdsNulNearStart(plan.memory.bytes());
        return plan;
    case OpenedFile::Kind::Regular:
        break;
    }
    if (opened.size < 1) {
        // An empty file reads as the text "empty file".
        plan.kind = FilePlan::Kind::Memory;
        plan.memory = Document(Document::Encoding::Windows1252, QByteArrayLiteral("empty file"));
        return plan;
    }
    char first = 0;
    if (opened.file->read(0, &first, 1) < 1)
        throwChangedWhileRead(path);
    // Only the first byte decides; a mark of either byte order is kept.
    const auto firstByte = static_cast<unsigned char>(first);
    plan.kind = FilePlan::Kind::Seekable;
    plan.file = std::move(opened.file);
    plan.encoding = firstByte == 0xFF || firstByte == 0xFE ? Document::Encoding::Utf16LE
                                                           : Document::Encoding::Windows1252;
    const qint64 unitBytes = plan.encoding == Document::Encoding::Utf16LE ? 2 : 1;
    plan.units = opened.size / unitBytes; // a final odd byte of UTF-16 is no character
    plan.stretchUnits = std::max<qint64>(stretchBytes / unitBytes, 1);
    plan.stretchCount =
        int(std::max<qint64>((plan.units + plan.stretchUnits - 1) / plan.stretchUnits, 1));
    return plan;
}

qint64 SearchStretch(const FilePlan& plan, int stretch, const SearchOptions& options,
                     ExtractState::RowSink& rows, SearchBuffers& buffers,
                     const std::stop_token& stop, bool* holdsNul) {
    const bool utf16 = plan.encoding == Document::Encoding::Utf16LE;
    if (holdsNul)
        *holdsNul = plan.holdsNul;
    if (options.openOnly)
        return 0;
    switch (plan.kind) {
    case FilePlan::Kind::Missing:
        return 0;
    case FilePlan::Kind::Memory:
        return utf16 ? scanMemory(plan.memory, options, buffers, buffers.units, stop, rows)
                     : scanMemory(plan.memory, options, buffers, buffers.bytes, stop, rows);
    case FilePlan::Kind::Seekable:
        break;
    }
    const qint64 begin = qint64(stretch) * plan.stretchUnits;
    const qint64 end = stretch + 1 >= plan.stretchCount ? -1 : begin + plan.stretchUnits;
    if (utf16) {
        const UnitSource<char16_t> source(*plan.file, plan.units, plan.path);
        return scan(source, begin, end, options, buffers, buffers.units, stop, rows);
    }
    UnitSource<char> source(*plan.file, plan.units, plan.path);
    // The start of an 8-bit file is looked at for a NUL byte as the scan
    // reads it, and the rest of it then, if the scan did not reach that far.
    const bool lookForNul = holdsNul && stretch == 0 && options.lookForNul;
    if (lookForNul)
        source.lookForNul(std::min(plan.units, NulLookBytes));
    const qint64 lines = scan(source, begin, end, options, buffers, buffers.bytes, stop, rows);
    if (lookForNul)
        *holdsNul = source.finishLookingForNul();
    return lines;
}

} // namespace textquarry
