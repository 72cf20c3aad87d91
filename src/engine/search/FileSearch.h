#pragma once

#include "Extractors.h"
#include "SearchRequest.h"
#include "engine/system/InputFile.h"
#include "engine/text/DocumentReader.h"
#include "engine/text/ScanStorage.h"
#include "engine/text/TextFormat.h"
#include "engine/text/Utf8WordFinder.h"

#include <QString>
#include <memory>
#include <optional>
#include <stop_token>

namespace textquarry {

// What the files of a search are searched for.
struct SearchOptions {
    QString word;
    bool matchCase = false;
    ExtractState::ExtractionWindow window;
    // Rows get their line numbers, at the cost of one more pass over the text.
    bool countLines = false;
    // The files are only opened and measured, not searched.
    bool openOnly = false;
    // The rows come back as UTF-8 text, each ended by this byte, made on the
    // searching threads (for printing them as they are).
    std::optional<char> utf8Terminator;
    // Whether an 8-bit file holds a NUL byte in its first NulLookBytes is
    // found out as its first stretch is searched, for telling binary files
    // from text.
    bool lookForNul = false;
    // How the files are decoded and cut into lines.
    TextFormat textFormat = TextFormat::Windows;

    friend bool operator==(const SearchOptions&, const SearchOptions&) = default;
};

// What a request asks of the search of a file.
inline SearchOptions SearchOptionsFor(const SearchRequest& request) {
    SearchOptions options;
    options.word = request.word;
    options.matchCase = request.matchCase;
    options.window = request.window();
    options.textFormat = request.textFormat;
    return options;
}

// How a file is read, found out by opening it: not there, held whole in
// memory (an empty file reads as the text "empty file"; a pipe cannot be read
// back), or read on demand through the handle opened for it, in stretches
// that can be searched apart. The size seen at the open bounds every read.
struct FilePlan {
    enum class Kind { Missing, Memory, Seekable };
    Kind kind = Kind::Missing;
    QString path;
    FileIdentity identity; // what the path stood for when it was opened
    Document memory;
    Document::Encoding encoding = Document::Encoding::Windows1252;
    std::shared_ptr<InputFile> file; // a seekable file's one handle
    qint64 units = 0;                // characters in a seekable file, as measured
    qint64 unitOffset = 0;           // bytes before its first character (a UTF-8 mark)
    qint64 stretchUnits = 0;
    int stretchCount = 1;
    // A file held in memory that is 8-bit (Windows-1252 or UTF-8) with a NUL
    // byte in its first NulLookBytes, when asked.
    bool holdsNul = false;
    // In Linux text, a file read on demand whose start is UTF-8 is searched
    // as UTF-8 while each stretch checks that its own bytes are (else the
    // stretch throws NotUtf8); the file is UTF-8 only when every stretch says
    // so, and is otherwise searched again with AsWindows1252.
    bool utf8Unconfirmed = false;
};

// The same file, through the same handle, read as Windows-1252: for a file
// planned as UTF-8 that turned out not to be.
FilePlan AsWindows1252(const FilePlan& plan);

// In Linux text, an 8-bit file up to this size (and no larger than a stretch)
// is read whole as it is planned, and searched in memory.
inline constexpr qint64 WholeReadBytes = qint64(1) << 20;

// How far into an 8-bit file PlanFile looks (in Linux text) for a sequence
// that is no UTF-8: most such files show it early.
inline constexpr qint64 Utf8LookBytes = qint64(64) * 1024;

// How far into an 8-bit file PlanFile looks for a NUL byte.
inline constexpr qint64 NulLookBytes = qint64(64) * 1024;

// The memory one searching thread reuses from file to file.
struct SearchBuffers {
    static constexpr qsizetype DefaultBufferBytes = qsizetype(256) * 1024;
    static constexpr qint64 DefaultStretchBytes = qint64(4) * 1024 * 1024;

    static constexpr qsizetype DefaultHeldBytes = qsizetype(8) * 1024 * 1024;

    qsizetype bufferBytes = DefaultBufferBytes; // read at a time
    qint64 stretchBytes = DefaultStretchBytes;  // searched as one piece of work
    // Finished work not handed back yet holds at most about this much; beyond
    // it the workers wait, except for the piece the caller waits for.
    qsizetype heldBytes = DefaultHeldBytes;
    // The parts of a file searched as UTF-8 wait until all of it is found to
    // be. When they would hold more than this (going by its first stretches),
    // the rest of the file is checked at once instead, so that a search with
    // many rows holds little and hands its rows on as they come.
    qsizetype heldUnconfirmedBytes = DefaultHeldBytes;
    // Where the files come from: the file system unless a test says
    // otherwise.
    std::shared_ptr<FileOpener> files;
    ScanStorage<char> bytes;                // for 8-bit files
    ScanStorage<char16_t> units;            // for UTF-16 files
    ScanStorage<char, Utf8WordFinder> utf8; // for UTF-8 files
};

// Opens and measures a file once; a file that is read on demand stays open
// in the plan for every stretch. With lookForNul, a file held in memory is
// looked at for a NUL byte. In Linux text, an 8-bit file up to WholeReadBytes
// (and one stretch) is read whole and told UTF-8 or not in memory; of a larger
// one the first Utf8LookBytes (at most a stretch) tell Windows-1252, or UTF-8
// for its stretches to confirm. Throws Failure when it exists but cannot be
// read, is a folder, or is a device.
FilePlan PlanFile(FileOpener& opener, const QString& path, qint64 stretchBytes,
                  bool lookForNul = false, const std::stop_token& stop = {},
                  TextFormat format = TextFormat::Windows);

// The line number a stretch gives its own first line: the lines above it
// (a window reaches back into earlier stretches) keep numbers above 0, which
// stands for no line. The stretch's rows get their real numbers once the
// lines before the stretch are counted.
inline constexpr qint64 StretchFirstLine = qint64(1) << 40;

// Searches the lines that start in one stretch of a planned file. The rows go
// to the sink numbered from StretchFirstLine for the stretch's first line,
// when lines are counted. Returns how many lines the stretch holds (when
// counted). Stops early when asked to. With holdsNul and the options' lookForNul,
// the first stretch tells whether the file is 8-bit with a NUL byte in its
// first NulLookBytes. Throws Failure when the file cannot be read, or came up
// shorter than it was when it was opened, and NotUtf8 when the plan's
// utf8Unconfirmed, checkUtf8 (false once the file was found UTF-8 otherwise)
// and the stretch's bytes are not UTF-8.
qint64 SearchStretch(const FilePlan& plan, int stretch, const SearchOptions& options,
                     ExtractState::RowSink& rows, SearchBuffers& buffers,
                     const std::stop_token& stop = {}, bool* holdsNul = nullptr,
                     bool checkUtf8 = true);

} // namespace textquarry
