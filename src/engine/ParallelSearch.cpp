#include "ParallelSearch.h"

#include "Failure.h"

#include <QThread>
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
// Finished results not handed back yet hold at most about this much text;
// beyond it the workers wait, except for the one the caller waits for.
constexpr qsizetype HeldTextBudget = qsizetype(64) * 1024 * 1024;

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
    SearchBuffers settings;
    qint64 nextFile = 0;
    qsizetype heldText = 0;
    int lookahead = 1; // slots from the front a worker may start
    int liveWorkers = 0;
    bool closing = false;

    std::shared_ptr<Slot> takeWork();
    void run();
    void work(Slot& slot, SearchBuffers& buffers);
    void finish(const std::shared_ptr<Slot>& slot);
};

std::shared_ptr<Slot> ParallelSearch::Shared::takeWork() {
    std::unique_lock lock(mutex);
    while (true) {
        if (closing)
            return nullptr;
        const qsizetype reach = std::min<qsizetype>(qsizetype(queue.size()), lookahead);
        for (qsizetype index = 0; index < reach; ++index) {
            const std::shared_ptr<Slot>& slot = queue[size_t(index)];
            if (slot->state != Slot::State::Waiting)
                continue;
            // The slot the caller waits for always goes; others wait while
            // much text is held already.
            if (index > 0 && heldText > HeldTextBudget)
                break;
            slot->state = Slot::State::Running;
            return slot;
        }
        workToDo.wait(lock);
    }
}

void ParallelSearch::Shared::run() {
    SearchBuffers buffers;
    buffers.bufferBytes = settings.bufferBytes;
    buffers.stretchBytes = settings.stretchBytes;
    while (const std::shared_ptr<Slot> slot = takeWork()) {
        work(*slot, buffers);
        finish(slot);
    }
    const std::lock_guard lock(mutex);
    --liveWorkers;
    workerLeft.notify_all();
}

void ParallelSearch::Shared::work(Slot& slot, SearchBuffers& buffers) {
    SearchResult& result = slot.result;
    try {
        if (!slot.plan)
            slot.plan =
                std::make_shared<const FilePlan>(PlanFile(result.path, buffers.stretchBytes));
        result.stretchCount = slot.plan->stretchCount;
        result.linesOwned = SearchStretch(result.path, *slot.plan, result.stretch, result.options,
                                          result.rows, buffers, slot.stop.get_token());
    } catch (const Failure& failure) {
        result.failure = failure.description();
    } catch (const std::bad_alloc&) {
        result.failure = QStringLiteral("Out of memory: %1").arg(result.path);
    } catch (const std::exception& exception) {
        result.failure = QString::fromUtf8(exception.what());
    }
}

void ParallelSearch::Shared::finish(const std::shared_ptr<Slot>& slot) {
    const std::lock_guard lock(mutex);
    if (slot->dropped)
        return;
    slot->state = Slot::State::Done;
    heldText += slot->result.rows.textBytes();
    // A file found to have several stretches gets a slot for each of the
    // others, right after its first.
    if (slot->result.stretch == 0 && !slot->result.failure && slot->result.stretchCount > 1) {
        auto at = std::find(queue.begin(), queue.end(), slot);
        for (int stretch = 1; stretch < slot->result.stretchCount; ++stretch) {
            auto next = std::make_shared<Slot>();
            next->plan = slot->plan;
            next->result.file = slot->result.file;
            next->result.path = slot->result.path;
            next->result.options = slot->result.options;
            next->result.stretch = stretch;
            next->result.stretchCount = slot->result.stretchCount;
            at = queue.insert(at + 1, std::move(next));
        }
    }
    resultReady.notify_all();
    workToDo.notify_all();
}

ParallelSearch::ParallelSearch(int workers, const SearchBuffers& settings)
    : m_shared(std::make_shared<Shared>()) {
    const int count = workers > 0 ? workers : defaultWorkers();
    m_shared->settings.bufferBytes = settings.bufferBytes;
    m_shared->settings.stretchBytes = settings.stretchBytes;
    m_shared->lookahead = 4 * count;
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
    m_shared->workToDo.notify_all();
    return m_shared->queue.back()->result.file;
}

std::optional<SearchResult> ParallelSearch::next(const std::function<void()>& whileWaiting) {
    std::unique_lock lock(m_shared->mutex);
    while (true) {
        if (m_shared->queue.empty())
            return std::nullopt;
        const std::shared_ptr<Slot> front = m_shared->queue.front();
        if (front->state == Slot::State::Done) {
            m_shared->queue.pop_front();
            m_shared->heldText -= front->result.rows.textBytes();
            m_shared->workToDo.notify_all();
            return std::move(front->result);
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
