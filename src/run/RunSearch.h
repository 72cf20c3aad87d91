#pragma once

#include "engine/search/ParallelSearch.h"
#include "services/EventWaiter.h"

#include <QString>
#include <deque>
#include <memory>
#include <optional>

namespace textquarry {

class RunView;

// The search behind a run over the file list. Files are searched on worker
// threads a few ahead of the run, with the options as they stood when the run
// reached the file before. What the run uses is what it would read when it
// reaches the file: a file searched ahead that is no longer the same file
// then (another file, or changed since), or whose options differ once the
// run reads them, is searched again. Waiting for a result runs the window's
// events until the search says the result is there.
class RunSearch {
public:
    explicit RunSearch(RunView& view, const SearchBuffers& settings = {}, int workers = 0);
    ~RunSearch();
    RunSearch(const RunSearch&) = delete;
    RunSearch& operator=(const RunSearch&) = delete;

    // The run has reached the file at this position of the list: makes sure
    // it is searched (and the next few), and waits until the whole file has
    // been read. Throws Failure when it cannot be read, whichever part of it
    // failed; it then gives no rows.
    void reach(int position, const QString& path);

    // Hands the rows of the file reached last, searched for this request, to
    // the sink, searching it again first when it was searched for another.
    // Throws Failure when it could not be read this time.
    void deliver(const SearchRequest& request, ExtractState::RowSink& sink);

    // The request the view's options make now, for the files searched ahead;
    // none when they cannot be read (a count that is not a number).
    static std::optional<SearchRequest> currentRequest(const RunView& view);

private:
    struct Queued {
        int position;
        QString path;
        SearchOptions options;
    };
    class CollectedFile;

    void queue(int position, const QString& path, const SearchOptions& options);
    void queueAhead(int position, const SearchOptions& options);
    // Searches the file at the front anew, dropping what was searched ahead.
    void searchAgain(const Queued& file);
    void collect();
    void throwIfFailed();

    RunView& m_view;
    std::shared_ptr<FileOpener> m_files;
    ParallelSearch m_search;
    int m_ahead;
    std::deque<Queued> m_queued; // added to the search and not reached yet
    // The file reached last: what it was searched with and what came back.
    std::optional<Queued> m_reached;
    std::unique_ptr<CollectedFile> m_collected;
    EventWaiter m_waiter;
};

} // namespace textquarry
