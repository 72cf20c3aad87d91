#include "RunSearch.h"

#include "RunView.h"
#include "engine/search/SearchRequest.h"
#include "engine/system/Failure.h"
#include "engine/text/Conversions.h"

#include <vector>

namespace textquarry {

namespace {

// How many files past the one reached are searched ahead: enough that small
// files keep every worker busy.
constexpr int FilesAhead = 64;

} // namespace

// The whole result of the file reached: its rows part by part, or why it
// could not be read.
class RunSearch::CollectedFile final : public FileResults {
public:
    void beginFile(const SearchedFile& file) override {
        m_file = file;
        m_parts.clear();
        m_failure.reset();
    }
    void takePart(SearchedPart& part) override { m_parts.push_back(std::move(part)); }
    void endFile(const SearchedFile&, const std::optional<QString>& failure) override {
        m_failure = failure;
        if (failure)
            m_parts.clear();
    }

    const SearchedFile& file() const { return m_file; }
    const std::optional<QString>& failure() const { return m_failure; }
    std::vector<SearchedPart>& parts() { return m_parts; }
    void clear() {
        m_parts.clear();
        m_failure.reset();
    }

private:
    SearchedFile m_file;
    std::vector<SearchedPart> m_parts;
    std::optional<QString> m_failure;
};

RunSearch::RunSearch(RunView& view, const SearchBuffers& settings, int workers)
    : m_view(view), m_files(settings.files ? settings.files : FileOpener::system()),
      m_search(workers, settings), m_ahead(FilesAhead),
      m_collected(std::make_unique<CollectedFile>()),
      m_waiter([&view] { return view.stopRequested(); }) {}

RunSearch::~RunSearch() = default;

std::optional<SearchRequest> RunSearch::currentRequest(const RunView& view) {
    try {
        const std::optional<ExtractionMode> mode = ExtractState::ModeForCaption(view.modeCaption());
        if (!mode)
            return std::nullopt;
        SearchRequest request{view.searchWord(), view.matchCase(), *mode};
        request.textFormat = view.textFormat();
        if (*mode == ExtractionMode::LineAndXAboveYBelow) {
            request.linesAbove = ToLong(view.linesAboveText());
            request.linesBelow = ToLong(view.linesBelowText());
        }
        return request;
    } catch (const Failure&) {
        return std::nullopt;
    }
}

namespace {

// What the run's rows are searched with: the request, lines counted.
SearchOptions runOptions(const SearchRequest& request) {
    SearchOptions options = SearchOptionsFor(request);
    options.countLines = true;
    return options;
}

} // namespace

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

void RunSearch::searchAgain(const Queued& file) {
    m_search.dropPending();
    m_queued.clear();
    m_search.add(file.path, file.options);
    m_reached = file;
    if (!file.options.openOnly)
        queueAhead(file.position, file.options);
}

void RunSearch::collect() {
    // Waiting lets the window repaint and react, and the user stop the run.
    const bool taken = m_search.takeFile(*m_collected, &m_waiter);
    // Every file queued comes back; the run asks for no more than it queued.
    Q_ASSERT(taken);
    Q_UNUSED(taken);
}

void RunSearch::throwIfFailed() {
    if (const std::optional<QString> failure = m_collected->failure()) {
        m_reached.reset();
        throwFailure(*failure);
    }
}

void RunSearch::reach(int position, const QString& path) {
    m_reached.reset();
    m_collected->clear();
    // What the path stands for as the run reaches it: a file searched ahead
    // counts only while it is still that file.
    const FileIdentity reached = m_files->identify(path);

    // Without options that can be read, the file is only opened, so that a
    // file that cannot be read is still found out here.
    const std::optional<SearchRequest> request = currentRequest(m_view);
    SearchOptions searchWith;
    if (request)
        searchWith = runOptions(*request);
    else
        searchWith.openOnly = true;

    const Queued file{position, path, searchWith};
    if (m_queued.empty() || m_queued.front().position != position ||
        m_queued.front().path != path || m_queued.front().options != searchWith) {
        searchAgain(file);
    } else {
        m_reached = m_queued.front();
        m_queued.pop_front();
        if (request)
            queueAhead(position, searchWith);
    }
    collect();
    if (!m_collected->file().identity.sameAs(reached)) {
        // Read before it changed, or while it was changing: read it again.
        searchAgain(file);
        collect();
    }
    throwIfFailed();
}

void RunSearch::deliver(const SearchRequest& request, ExtractState::RowSink& sink) {
    if (!m_reached)
        return;
    const SearchOptions options = runOptions(request);
    if (m_reached->options != options) {
        // Searched ahead with options that have changed since: search again.
        searchAgain({m_reached->position, m_reached->path, options});
        collect();
        throwIfFailed();
    }
    sink.beginDocument(m_reached->path);
    m_reached.reset();
    for (SearchedPart& part : m_collected->parts()) {
        part.replayRows(sink);
        // Its memory holds the rows of files to come.
        m_search.recycle(std::move(part));
    }
    m_collected->clear();
}

} // namespace textquarry
