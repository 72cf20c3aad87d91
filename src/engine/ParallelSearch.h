#pragma once

#include "FileSearch.h"
#include "RowBatch.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace textquarry {

// One stretch of a file as the search hands it back.
struct SearchResult {
    qint64 file = 0; // the number add() gave the file
    QString path;
    SearchOptions options;
    int stretch = 0;
    int stretchCount = 1; // how many stretches the file has
    // The rows, numbered from StretchFirstLine for the stretch's first line
    // when lines are counted, and how many lines the stretch holds. Asked
    // for as UTF-8 text, they come as that text instead.
    RowBatch rows;
    QByteArray text;
    qint64 textRows = 0;
    qint64 linesOwned = 0;
    // The lines in the file's earlier stretches, known once the stretch is
    // handed back.
    qint64 linesBefore = 0;
    // Why the file could not be read; no stretch of it follows this one.
    std::optional<QString> failure;

    bool lastOfFile() const { return failure || stretch + 1 >= stretchCount; }
    // Hands the rows on, numbered as lines of the whole file.
    void replayRows(ExtractState::RowSink& sink) const {
        rows.replay(sink, 1 + linesBefore - StretchFirstLine);
    }
};

// Searches files on worker threads: several files at once, and large files
// in stretches at once, a few pieces of work ahead of the caller. The results
// come back in the order the files were added, each file's stretches in
// order, so rows reach their list or output in the order of the file list.
class ParallelSearch {
public:
    // workers: how many threads search; 0 for one per core.
    explicit ParallelSearch(int workers = 0, const SearchBuffers& settings = {});
    ~ParallelSearch();
    ParallelSearch(const ParallelSearch&) = delete;
    ParallelSearch& operator=(const ParallelSearch&) = delete;

    static int defaultWorkers();

    // Adds a file to search after the ones added before; returns its number.
    // Files may be added from another thread while the results are taken.
    qint64 add(const QString& path, const SearchOptions& options);
    // While files are still being added, next() waits for more instead of
    // telling that every file has been handed back.
    void beginAdding();
    void endAdding();

    // The next stretch in order, waiting for it, with the lines before it in
    // its file counted: none once every file added has been handed back. While it waits,
    // whileWaiting runs every few milliseconds (it may throw, to give up waiting).
    std::optional<SearchResult> next(const std::function<void()>& whileWaiting = {});

    // Takes back a result that has been used, to search more into its memory.
    void recycle(SearchResult&& used);

    // Forgets every file not handed back yet; the work on them stops.
    void dropPending();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::vector<std::thread> m_workers;
};

} // namespace textquarry
