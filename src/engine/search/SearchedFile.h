#pragma once

#include "FileSearch.h"
#include "engine/rows/RowBatch.h"

#include <QString>
#include <optional>

namespace textquarry {

// One file of a search, as its consumer hears of it.
struct SearchedFile {
    qint64 number = 0; // the number add() gave the file
    QString path;
    SearchOptions options;
    // What the path stood for when the file was opened; Unknown when it
    // could not be opened.
    FileIdentity identity;
    // An 8-bit file with a NUL byte near its start (SearchOptions::lookForNul).
    bool holdsNul = false;
};

// One stretch of a file's rows as the search hands it on.
struct SearchedPart {
    int stretch = 0;
    int stretchCount = 1; // how many stretches the file has
    // The rows, numbered from StretchFirstLine for the stretch's first line
    // when lines are counted, and how many lines the stretch holds. Asked
    // for as UTF-8 text, they come as that text instead.
    RowBatch rows;
    QByteArray text;
    qint64 textRows = 0;
    qint64 linesOwned = 0;
    // The lines in the file's earlier stretches.
    qint64 linesBefore = 0;

    // Hands the rows on, numbered as lines of the whole file.
    void replayRows(ExtractState::RowSink& sink) const {
        rows.replay(sink, 1 + linesBefore - StretchFirstLine);
    }
};

// Takes a search's results one whole file at a time, in the order the files
// were added: beginFile, the file's parts in order, then endFile, once, as
// done or failed. A file that fails ends there: nothing of it follows its
// failure, and it is reported once.
class FileResults {
public:
    virtual ~FileResults() = default;
    virtual void beginFile(const SearchedFile& file) = 0;
    // The next part of the file's rows. Throwing Failure (or running out of
    // memory) fails the file: its remaining parts are dropped and endFile
    // gives the cause. Anything else thrown leaves the search to the caller.
    virtual void takePart(SearchedPart& part) = 0;
    // The file is done (no failure) or failed with this cause.
    virtual void endFile(const SearchedFile& file, const std::optional<QString>& failure) = 0;
};

// How the thread that takes the results waits for the next one, when it has
// work of its own to do meanwhile (a window's events). Without one, it sleeps
// until the result is there.
class ResultWaiter {
public:
    virtual ~ResultWaiter() = default;
    // Does the caller's work until wake() has been called (it may have been
    // already), or throws to give up waiting.
    virtual void wait() = 0;
    // Called on a worker thread, once the result waited for is ready.
    virtual void wake() = 0;
};

} // namespace textquarry
