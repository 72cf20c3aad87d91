#include "FileSearch.h"

#include "FileText.h"
#include "LineScan.h"
#include "RowEmitter.h"
#include "engine/system/Failure.h"
#include "engine/text/UnitSource.h"
#include "engine/text/Utf8Check.h"

#include <QDir>

namespace textquarry {

namespace {

QString describe(const QString& problem, const QString& path) {
    return QStringLiteral("%1: %2").arg(problem, QDir::toNativeSeparators(path));
}

template <class Unit, class Ends, class Finder, bool Utf8>
qint64 scan(const UnitSource<Unit>& source, qint64 begin, qint64 end, const SearchOptions& options,
            const SearchBuffers& buffers, ScanStorage<Unit, Finder>& storage,
            const std::stop_token& stop, ExtractState::RowSink& rows) {
    LineScan::ScanRequest request;
    request.word = options.word;
    request.matchCase = options.matchCase;
    request.window = options.window;
    request.countLines = options.countLines;
    request.rangeBegin = begin;
    request.rangeEnd = end;
    request.bufferUnits = std::max<qsizetype>(buffers.bufferBytes / qsizetype(sizeof(Unit)), 16);
    request.stop = stop;
    using Emitter = ExtractState::RowEmitter<Unit, Utf8>;
    Emitter emitter(rows, StretchFirstLine);
    return LineScan::RangeScanner<Unit, Emitter, Ends, Finder>(source, request, emitter, storage)
        .run()
        .linesOwned;
}

// Scans a range of a document in its encoding, cut into lines as the text
// format says.
qint64 scanRange(const UnitSource<char>& source, Document::Encoding encoding, qint64 begin,
                 qint64 end, const SearchOptions& options, SearchBuffers& buffers,
                 const std::stop_token& stop, ExtractState::RowSink& rows) {
    using namespace LineScan;
    if (encoding == Document::Encoding::Utf8)
        return scan<char, LfEnds, Utf8WordFinder, true>(source, begin, end, options, buffers,
                                                        buffers.utf8, stop, rows);
    if (options.textFormat == TextFormat::Linux)
        return scan<char, LfEnds, WordFinder<char>, false>(source, begin, end, options, buffers,
                                                           buffers.bytes, stop, rows);
    return scan<char, CrLfEnds, WordFinder<char>, false>(source, begin, end, options, buffers,
                                                         buffers.bytes, stop, rows);
}

qint64 scanRange(const UnitSource<char16_t>& source, Document::Encoding, qint64 begin, qint64 end,
                 const SearchOptions& options, SearchBuffers& buffers, const std::stop_token& stop,
                 ExtractState::RowSink& rows) {
    using namespace LineScan;
    using Finder = WordFinder<char16_t>;
    if (options.textFormat == TextFormat::Linux)
        return scan<char16_t, LfEnds, Finder, false>(source, begin, end, options, buffers,
                                                     buffers.units, stop, rows);
    return scan<char16_t, CrLfEnds, Finder, false>(source, begin, end, options, buffers,
                                                   buffers.units, stop, rows);
}

template <class Unit>
qint64 scanMemory(const Document& document, const SearchOptions& options, SearchBuffers& buffers,
                  const std::stop_token& stop, ExtractState::RowSink& rows) {
    const auto* data = reinterpret_cast<const Unit*>(document.bytes().constData());
    const UnitSource<Unit> source(data, document.size());
    return scanRange(source, document.encoding(), 0, -1, options, buffers, stop, rows);
}

} // namespace

namespace {

// A pipe cannot be read back: it is read whole, as the reader does, through
// the handle it was opened with.
Document readStream(InputFile& file, const std::stop_token& stop, TextFormat format) {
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
    return DecodeDocument(std::move(bytes), format);
}

// Cuts a file read on demand into stretches of its units.
void measureStretches(FilePlan& plan, qint64 fileBytes, qint64 stretchBytes) {
    const qint64 unitBytes = plan.encoding == Document::Encoding::Utf16LE ? 2 : 1;
    // A final odd byte of UTF-16 is no character.
    plan.units = (fileBytes - plan.unitOffset) / unitBytes;
    plan.stretchUnits = std::max<qint64>(stretchBytes / unitBytes, 1);
    plan.stretchCount =
        int(std::max<qint64>((plan.units + plan.stretchUnits - 1) / plan.stretchUnits, 1));
}

bool holdsNulNearStart(QByteArrayView bytes) {
    return bytes.first(std::min(bytes.size(), qsizetype(NulLookBytes))).contains('\0');
}

} // namespace

FilePlan PlanFile(FileOpener& opener, const QString& path, qint64 stretchBytes, bool lookForNul,
                  const std::stop_token& stop, TextFormat format) {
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
        plan.memory = readStream(*opened.file, stop, format);
        plan.encoding = plan.memory.encoding();
        plan.holdsNul = lookForNul && plan.encoding != Document::Encoding::Utf16LE &&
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
    // Only the first byte decides on UTF-16; a mark of either byte order is kept.
    plan.kind = FilePlan::Kind::Seekable;
    plan.file = std::move(opened.file);
    plan.encoding = StartsUtf16(static_cast<unsigned char>(first))
                        ? Document::Encoding::Utf16LE
                        : Document::Encoding::Windows1252;
    if (plan.encoding == Document::Encoding::Windows1252 && format == TextFormat::Linux &&
        opened.size <= std::min(WholeReadBytes, stretchBytes)) {
        // Telling UTF-8 needs every byte: a small file (one stretch) is read
        // once, whole, and searched in memory instead of read a second time.
        QByteArray bytes(opened.size, Qt::Uninitialized);
        if (plan.file->read(0, bytes.data(), opened.size) < opened.size)
            throwChangedWhileRead(path);
        plan.kind = FilePlan::Kind::Memory;
        plan.file.reset();
        plan.memory = DecodeDocument(std::move(bytes), format);
        plan.encoding = plan.memory.encoding();
        plan.holdsNul = lookForNul && holdsNulNearStart(plan.memory.bytes());
        return plan;
    }
    if (plan.encoding == Document::Encoding::Windows1252 && format == TextFormat::Linux) {
        // The rest of the file is checked as its stretches are searched,
        // instead of being read once more for it here.
        bool marked = false;
        const Utf8Start start = LookAtUtf8Start(
            *plan.file, opened.size, std::min(Utf8LookBytes, stretchBytes), path, &marked);
        if (start != Utf8Start::No) {
            plan.encoding = Document::Encoding::Utf8;
            plan.utf8Unconfirmed = start == Utf8Start::SoFar;
            plan.unitOffset = marked ? Utf8Check::MarkBytes : 0;
        }
    }
    measureStretches(plan, opened.size, stretchBytes);
    return plan;
}

FilePlan AsWindows1252(const FilePlan& plan) {
    FilePlan read;
    read.kind = plan.kind;
    read.path = plan.path;
    read.identity = plan.identity;
    read.file = plan.file;
    const qint64 unitBytes = plan.encoding == Document::Encoding::Utf16LE ? 2 : 1;
    measureStretches(read, plan.unitOffset + plan.units * unitBytes, plan.stretchUnits * unitBytes);
    return read;
}

qint64 SearchStretch(const FilePlan& plan, int stretch, const SearchOptions& options,
                     ExtractState::RowSink& rows, SearchBuffers& buffers,
                     const std::stop_token& stop, bool* holdsNul, bool checkUtf8) {
    const bool utf16 = plan.encoding == Document::Encoding::Utf16LE;
    if (holdsNul)
        *holdsNul = plan.holdsNul;
    if (options.openOnly)
        return 0;
    switch (plan.kind) {
    case FilePlan::Kind::Missing:
        return 0;
    case FilePlan::Kind::Memory:
        return utf16 ? scanMemory<char16_t>(plan.memory, options, buffers, stop, rows)
                     : scanMemory<char>(plan.memory, options, buffers, stop, rows);
    case FilePlan::Kind::Seekable:
        break;
    }
    const qint64 begin = qint64(stretch) * plan.stretchUnits;
    const qint64 end = stretch + 1 >= plan.stretchCount ? -1 : begin + plan.stretchUnits;
    if (utf16) {
        const UnitSource<char16_t> source(*plan.file, plan.units, plan.path);
        return scanRange(source, plan.encoding, begin, end, options, buffers, stop, rows);
    }
    UnitSource<char> source(*plan.file, plan.units, plan.path, plan.unitOffset);
    // The start of an 8-bit file is looked at for a NUL byte as the scan
    // reads it, and the rest of it then, if the scan did not reach that far.
    const bool lookForNul = holdsNul && stretch == 0 && options.lookForNul;
    if (lookForNul)
        source.lookForNul(std::min(plan.units, NulLookBytes));
    Utf8Lookout utf8;
    checkUtf8 = checkUtf8 && plan.utf8Unconfirmed;
    if (checkUtf8)
        source.checkUtf8(utf8, begin, end < 0 ? plan.units : end);
    const qint64 lines = scanRange(source, plan.encoding, begin, end, options, buffers, stop, rows);
    if (checkUtf8 && !stop.stop_requested())
        source.finishCheckingUtf8();
    if (lookForNul)
        *holdsNul = source.finishLookingForNul();
    return lines;
}

} // namespace textquarry
