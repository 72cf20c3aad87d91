#pragma once

#include "ParallelSearch.h"

#include <QString>
#include <deque>
#include <optional>
#include <vector>

namespace textquarry {

class RunView;

// The search behind a run over the file list. Files are searched on worker
// threads a few ahead of the run, with the options as they stood when the run
// reached the file before; a file whose options differ once the run reads
// them is searched again. Waiting for a result lets pending events run.
class RunSearch {
public:
    explicit RunSearch(RunView& view, int workers = 0);

    // The run has reached the file at this position of the list: makes sure
    // it is searched (and the next few), and waits until it has been opened.
    // Throws Failure when it cannot be read; it then gives no rows.
    void reach(int position, const QString& path);

    // Hands the rows of the file reached last, searched with these options,
    // to the sink, searching it again first when it was searched with others.
    // Throws Failure when it could not be read this time.
    void deliver(const SearchOptions& options, ExtractState::RowSink& sink);

    // The options as the view holds them now, for the files searched ahead;
    // none when they cannot be read (a count that is not a number).
    static std::optional<SearchOptions> currentOptions(const RunView& view);

private:
    struct Queued {
        int position;
        QString path;
        SearchOptions options;
    };

    void queue(int position, const QString& path, const SearchOptions& options);
    void queueAhead(int position, const SearchOptions& options);
    void restartAt(int position, const QString& path, const SearchOptions& options);
    SearchResult nextResult();

    RunView& m_view;
    ParallelSearch m_search;
    int m_ahead;
    std::deque<Queued> m_queued; // added to the search and not reached yet
    // The file reached last: what it was searched with and what came back.
    std::optional<Queued> m_reached;
    std::vector<SearchResult> m_results;
    bool m_reachedFailed = false;
};

} // namespace textquarry
