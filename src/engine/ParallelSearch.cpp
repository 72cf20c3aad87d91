#include "ParallelSearch.h"

#include "Failure.h"
#include "Utf8Rows.h"

#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <stop_token>

namespace textquarry {

namespace {

using namespace std::chrono_literals;

// How often a waiting caller gets to run its own work.
constexpr auto WaitSlice = 5ms;
// How long closing waits for a worker stuck in a read (a pipe that never
// ends) before leaving it behind.
constexpr auto ClosingPatience = 200ms;
// Row batches handed back for reuse, kept so that their memory is warm; one
// that grew large gives its memory back instead.
constexpr std::size_t SpareBatches = 8;
constexpr qsizetype LargestSpareBatch = qsizetype(2) * 1024 * 1024;
// Pieces of work from the front of the queue a worker may start.
constexpr qsizetype Lookahead = 256;
// Files not opened yet are taken a few at a time: most are small, and taking
// them one by one would cost more in handing over than in searching.
constexpr qsizetype FilesTakenTogether = 16;

qsizetype heldBytes(const SearchResult& result) {
    return result.rows.heldBytes() + result.text.size();
}

// One piece of work: a stretch of a file.
struct Slot {
    enum class State { Waiting, Running, Done };
    State state = State::Waiting;
    bool dropped = false;
    std::shared_ptr<const FilePlan> plan; // known for every stretch but the first
    std::stop_source stop;
    SearchResult result;
};

} // namespace

struct ParallelSearch::Shared {
    std::mutex mutex;
    std::condition_variable workToDo;
    std::condition_variable resultReady;
    std::condition_variable workerLeft;
    std::deque<std::shared_ptr<Slot>> queue; // in hand-back order
    std::vector<RowBatch> spares;
    SearchBuffers settings;
    qint64 nextFile = 0;
    qsizetype heldText = 0;
    qint64 linesHandedBack = 0; // in the stretches handed back of the last file
    int liveWorkers = 0;
    bool closing = false;
    bool adding = false; // more files may come

    using Batch = std::vector<std::shared_ptr<Slot>>;
    Batch takeWork();
    void run();
    void work(Slot& slot, SearchBuffers& buffers);
    void finish(const Batch& batch);
    void addStretches(const std::shared_ptr<Slot>& first);
};

ParallelSearch::Shared::Batch ParallelSearch::Shared::takeWork() {
    std::unique_lock lock(mutex);
    while (true) {
        if (closing)
            return {};
        Batch batch;
        const qsizetype reach = std::min<qsizetype>(qsizetype(queue.size()), Lookahead);
        for (qsizetype index = 0; index < reach; ++index) {
            const std::shared_ptr<Slot>& slot = queue[size_t(index)];
            if (slot->state != Slot::State::Waiting) {
                if (batch.empty())
                    continue;
                break; // a batch is a run of neighbours
            }
            // The slot the caller waits for always goes; others wait while
            // much text is held already.
            if (index > 0 && heldText > settings.heldBytes)
                break;
            // A stretch of a large file is work enough on its own.
            const bool unopened = !slot->plan;
            if (!batch.empty() && !unopened)
                break;
            slot->state = Slot::State::Running;
            if (!spares.empty()) {
                slot->result.rows = std::move(spares.back());
                spares.pop_back();
            }
            batch.push_back(slot);
            if (!unopened || qsizetype(batch.size()) == FilesTakenTogether)
                break;
        }
        if (!batch.empty())
            return batch;
        workToDo.wait(lock);
    }
}

void ParallelSearch::Shared::run() {
    SearchBuffers buffers;
    buffers.bufferBytes = settings.bufferBytes;
    buffers.stretchBytes = settings.stretchBytes;
    for (Batch batch = takeWork(); !batch.empty(); batch = takeWork()) {
        for (const std::shared_ptr<Slot>& slot : batch)
            work(*slot, buffers);
        finish(batch);
    }
    const std::lock_guard lock(mutex);
    --liveWorkers;
    workerLeft.notify_all();
}

void ParallelSearch::Shared::work(Slot& slot, SearchBuffers& buffers) {
    SearchResult& result = slot.result;
    try {
        // The first stretch reads on from the planning's open file.
        ReadableFile file;
        if (!slot.plan)
            slot.plan =
                std::make_shared<const FilePlan>(PlanFile(result.path, buffers.stretchBytes, file));
        result.stretchCount = slot.plan->stretchCount;
        if (const std::optional<char> terminator = result.options.utf8Terminator) {
            Utf8Rows text(*terminator);
            SearchStretch(result.path, *slot.plan, result.stretch, result.options, text, buffers,
                          slot.stop.get_token(), &file);
            result.textRows = text.rowCount();
            result.text = text.takeText();
        } else {
            result.linesOwned =
                SearchStretch(result.path, *slot.plan, result.stretch, result.options, result.rows,
                              buffers, slot.stop.get_token(), &file);
        }
    } catch (const Failure& failure) {
        result.failure = failure.description();
    } catch (const std::bad_alloc&) {
        result.failure = QStringLiteral("Out of memory: %1").arg(result.path);
    } catch (const std::exception& exception) {
        result.failure = QString::fromUtf8(exception.what());
    }
}

void ParallelSearch::Shared::finish(const Batch& batch) {
    const std::lock_guard lock(mutex);
    bool added = false;
    for (const std::shared_ptr<Slot>& slot : batch) {
        if (slot->dropped)
            continue;
        slot->state = Slot::State::Done;
        heldText += heldBytes(slot->result);
        if (slot->result.stretch == 0 && !slot->result.failure && slot->result.stretchCount > 1) {
            addStretches(slot);
            added = true;
        }
    }
    resultReady.notify_all();
    if (added)
        workToDo.notify_all();
}

// A file found to have several stretches gets a slot for each of the
// others, right after its first.
void ParallelSearch::Shared::addStretches(const std::shared_ptr<Slot>& first) {
    auto at = std::find(queue.begin(), queue.end(), first);
    for (int stretch = 1; stretch < first->result.stretchCount; ++stretch) {
        auto next = std::make_shared<Slot>();
        next->plan = first->plan;
        next->result.file = first->result.file;
        next->result.path = first->result.path;
        next->result.options = first->result.options;
        next->result.stretch = stretch;
        next->result.stretchCount = first->result.stretchCount;
        at = queue.insert(at + 1, std::move(next));
    }
}

ParallelSearch::ParallelSearch(int workers, const SearchBuffers& settings)
    : m_shared(std::make_shared<Shared>()) {
    const int count = workers > 0 ? workers : defaultWorkers();
    m_shared->settings.bufferBytes = settings.bufferBytes;
    m_shared->settings.stretchBytes = settings.stretchBytes;
    m_shared->settings.heldBytes = settings.heldBytes;
    m_shared->liveWorkers = count;
    for (int index = 0; index < count; ++index)
        m_workers.emplace_back([shared = m_shared] { shared->run(); });
}

ParallelSearch::~ParallelSearch() {
    std::unique_lock lock(m_shared->mutex);
    m_shared->closing = true;
    for (const std::shared_ptr<Slot>& slot : m_shared->queue)
        slot->stop.request_stop();
    m_shared->workToDo.notify_all();
    // Every worker stops at its next piece; one stuck reading a pipe that
    // never ends is left behind, holding its share of the state.
    const bool allLeft = m_shared->workerLeft.wait_for(
        lock, ClosingPatience, [this] { return m_shared->liveWorkers == 0; });
    lock.unlock();
    for (std::thread& worker : m_workers) {
        if (allLeft)
            worker.join();
        else
            worker.detach();
    }
}

int ParallelSearch::defaultWorkers() {
    return std::max(1, QThread::idealThreadCount());
}

qint64 ParallelSearch::add(const QString& path, const SearchOptions& options) {
    auto slot = std::make_shared<Slot>();
    slot->result.path = path;
    slot->result.options = options;
    const std::lock_guard lock(m_shared->mutex);
    slot->result.file = m_shared->nextFile++;
    m_shared->queue.push_back(std::move(slot));
    // Workers hear of a file they may start now; later ones they find when
    // the queue moves on. A caller waiting for more files hears of the first.
    if (qsizetype(m_shared->queue.size()) <= Lookahead)
        m_shared->workToDo.notify_one();
    if (m_shared->queue.size() == 1)
        m_shared->resultReady.notify_all();
    return m_shared->queue.back()->result.file;
}

std::optional<SearchResult> ParallelSearch::next(const std::function<void()>& whileWaiting) {
    std::unique_lock lock(m_shared->mutex);
    while (true) {
        if (m_shared->queue.empty() && !m_shared->adding)
            return std::nullopt;
        const std::shared_ptr<Slot> front =
            m_shared->queue.empty() ? nullptr : m_shared->queue.front();
        if (front && front->state == Slot::State::Done) {
            // Workers wait only when the queue's front part is taken, or much
            // text is held: then the hand-back makes room.
            const bool roomMade = qsizetype(m_shared->queue.size()) > Lookahead ||
                                  m_shared->heldText > m_shared->settings.heldBytes;
            m_shared->queue.pop_front();
            m_shared->heldText -= heldBytes(front->result);
            if (roomMade)
                m_shared->workToDo.notify_all();
            SearchResult& result = front->result;
            if (result.stretch == 0)
                m_shared->linesHandedBack = 0;
            result.linesBefore = m_shared->linesHandedBack;
            m_shared->linesHandedBack += result.linesOwned;
            return std::move(result);
        }
        if (!whileWaiting) {
            m_shared->resultReady.wait(lock);
            continue;
        }
        m_shared->resultReady.wait_for(lock, WaitSlice);
        lock.unlock();
        whileWaiting();
        lock.lock();
    }
}

void ParallelSearch::recycle(SearchResult&& used) {
    if (used.rows.heldBytes() > LargestSpareBatch)
        return;
    used.text.clear();
    used.rows.clear();
    const std::lock_guard lock(m_shared->mutex);
    if (m_shared->spares.size() < SpareBatches)
        m_shared->spares.push_back(std::move(used.rows));
}

void ParallelSearch::beginAdding() {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->adding = true;
}

void ParallelSearch::endAdding() {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->adding = false;
    m_shared->resultReady.notify_all();
}

void ParallelSearch::dropPending() {
    const std::lock_guard lock(m_shared->mutex);
    for (const std::shared_ptr<Slot>& slot : m_shared->queue) {
        slot->dropped = true;
        slot->stop.request_stop();
    }
    m_shared->queue.clear();
    m_shared->heldText = 0;
}

} // namespace textquarry
