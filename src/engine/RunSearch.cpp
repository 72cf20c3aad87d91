#include "RunSearch.h"

#include "Conversions.h"
#include "ExtractionRun.h"
#include "Failure.h"
#include "ModeList.h"
#include "YieldPoint.h"

namespace textquarry {

namespace {

// How many files past the one reached are searched ahead: enough that small
// files keep every worker busy.
constexpr int FilesAhead = 64;

} // namespace

RunSearch::RunSearch(RunView& view, int workers)
    : m_view(view), m_search(workers), m_ahead(FilesAhead) {}

std::optional<SearchOptions> RunSearch::currentOptions(const RunView& view) {
    try {
        SearchOptions options;
        options.word = view.searchWord();
        options.matchCase = view.matchCase();
        options.countLines = true;
        const QString caption = view.modeCaption();
        if (const auto window = ExtractState::FixedWindowForCaption(caption))
            options.window = *window;
        else if (ExtractState::IsVariableModeCaption(caption))
            options.window = ExtractState::WindowAboveBelow(ToLong(view.linesAboveText()),
                                                            ToLong(view.linesBelowText()));
        else
            return std::nullopt;
        return options;
    } catch (const Failure&) {
        return std::nullopt;
    }
}

void RunSearch::queue(int position, const QString& path, const SearchOptions& options) {
    m_search.add(path, options);
    m_queued.push_back({position, path, options});
}

void RunSearch::queueAhead(int position, const SearchOptions& options) {
    // The paths ahead as the list holds them now; a list that changes
    // meanwhile only costs a search again.
    try {
        const int last = std::min(m_view.fileCount(), position + m_ahead);
        for (int ahead = m_queued.empty() ? position + 1 : m_queued.back().position + 1;
             ahead <= last; ++ahead)
            queue(ahead, m_view.filePath(ahead), options);
    } catch (const Failure&) {
    }
}

void RunSearch::restartAt(int position, const QString& path, const SearchOptions& options) {
    m_search.dropPending();
    m_queued.clear();
    queue(position, path, options);
}

SearchResult RunSearch::nextResult() {
    // Waiting lets the window repaint and react, and the user stop the run.
    std::optional<SearchResult> result = m_search.next([this] {
        yieldPoint();
        if (m_view.stopRequested())
            throw RunStopped();
    });
    // Every file queued comes back; the run asks for no more than it queued.
    Q_ASSERT(result);
    return std::move(*result);
}

void RunSearch::reach(int position, const QString& path) {
    // What is left of the file reached before (the run moved on without its
    // rows) is no longer wanted.
    if (m_reached && !m_results.empty() && !m_results.back().lastOfFile()) {
        m_search.dropPending();
        m_queued.clear();
    }
    m_results.clear();
    m_reached.reset();
    m_reachedFailed = false;

    // Without options that can be read, the file is only opened, so that a
    // file that cannot be read is still found out here.
    const std::optional<SearchOptions> options = currentOptions(m_view);
    SearchOptions searchWith;
    if (options)
        searchWith = *options;
    else
        searchWith.openOnly = true;
    if (m_queued.empty() || m_queued.front().position != position ||
        m_queued.front().path != path || m_queued.front().options != searchWith)
        restartAt(position, path, searchWith);
    m_reached = m_queued.front();
    m_queued.pop_front();
    if (options)
        queueAhead(position, *options);

    m_results.push_back(nextResult());
    if (const std::optional<QString>& failure = m_results.back().failure) {
        m_reachedFailed = true;
        throwFailure(*failure);
    }
}

void RunSearch::deliver(const SearchOptions& options, ExtractState::RowSink& sink) {
    if (!m_reached || m_reachedFailed)
        return;
    if (m_reached->options != options) {
        // Searched ahead with options that have changed since: search again.
        const Queued again{m_reached->position, m_reached->path, options};
        restartAt(again.position, again.path, again.options);
        m_queued.pop_front();
        m_reached = again;
        m_results.clear();
        queueAhead(again.position, options);
        m_results.push_back(nextResult());
    }
    // Every stretch first: a file that fails part way gives no rows at all.
    while (!m_results.back().lastOfFile())
        m_results.push_back(nextResult());
    if (const std::optional<QString>& failure = m_results.back().failure) {
        m_reachedFailed = true;
        throwFailure(*failure);
    }
    sink.beginDocument(m_reached->path);
    for (SearchResult& result : m_results) {
        result.replayRows(sink);
        // Its memory holds the rows of files to come.
        m_search.recycle(std::move(result));
    }
    m_reached.reset();
    m_results.clear();
}

} // namespace textquarry
