#include "ParallelSearch.h"

#include "SearchQueue.h"
#include "engine/system/Failure.h"

#include <QThread>
#include <algorithm>
#include <chrono>

namespace textquarry {

using namespace searchqueue;

namespace {

using namespace std::chrono_literals;

// How long closing waits for a worker stuck in a read (a pipe that never
// ends) before leaving it behind.
constexpr auto ClosingPatience = 200ms;
// Row batches handed back for reuse, kept so that their memory is warm; one
// that grew large gives its memory back instead.
constexpr std::size_t SpareBatches = 8;
constexpr qsizetype LargestSpareBatch = qsizetype(2) * 1024 * 1024;

} // namespace

ParallelSearch::ParallelSearch(int workers, const SearchBuffers& settings)
    : m_shared(std::make_shared<SearchQueue>()) {
    const int count = workers > 0 ? workers : defaultWorkers();
    m_shared->settings.bufferBytes = settings.bufferBytes;
    m_shared->settings.stretchBytes = settings.stretchBytes;
    m_shared->settings.heldBytes = settings.heldBytes;
    m_shared->settings.heldUnconfirmedBytes = settings.heldUnconfirmedBytes;
    m_shared->settings.files = settings.files ? settings.files : FileOpener::system();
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
    slot->job = std::make_shared<FileJob>();
    slot->job->file.path = path;
    slot->job->file.options = options;
    const std::lock_guard lock(m_shared->mutex);
    const qint64 number = m_shared->nextFile++;
    slot->job->file.number = number;
    m_shared->queue.push_back(std::move(slot));
    // Workers hear of a file they may start now; later ones they find when
    // the queue moves on.
    if (qsizetype(m_shared->queue.size()) <= Lookahead)
        m_shared->workToDo.notify_one();
    return number;
}

bool ParallelSearch::takeFile(FileResults& consumer, ResultWaiter* waiter) {
    std::optional<SearchQueue::Taken> taken = m_shared->take(waiter);
    if (!taken)
        return false;
    const std::shared_ptr<FileJob> job = taken->job;
    const SearchedFile file = job->file;
    consumer.beginFile(file);
    while (true) {
        std::optional<QString> failure = std::move(taken->failure);
        const bool last = taken->part.stretch + 1 >= taken->part.stretchCount;
        if (!failure) {
            try {
                consumer.takePart(taken->part);
            } catch (const Failure& refused) {
                failure = refused.description();
            } catch (const std::bad_alloc&) {
                failure = outOfMemory(file.path);
            }
            if (failure && !last)
                m_shared->dropRest(job.get());
        }
        recycle(std::move(taken->part));
        if (failure || last) {
            consumer.endFile(file, failure);
            return true;
        }
        // The file's next stretch stands at the front until it is taken:
        // only dropPending, which the taking thread calls between files,
        // takes it away.
        taken = m_shared->take(waiter);
        Q_ASSERT(taken && taken->job == job);
        if (!taken || taken->job != job) {
            consumer.endFile(file, QStringLiteral("Search stopped"));
            return false;
        }
    }
}

void ParallelSearch::recycle(SearchedPart&& used) {
    // Memory worth keeping stays warm for the parts to come: not a row batch
    // a consumer took the rows of, nor one grown large for a few long rows.
    const auto keep = [](qsizetype capacity) {
        return capacity > 0 && capacity <= LargestSpareBatch;
    };
    const bool keepText = keep(used.text.capacity());
    const bool keepRows = keep(used.rows.capacityBytes());
    if (keepRows)
        used.rows.clear();
    const std::lock_guard lock(m_shared->mutex);
    if (keepText && m_shared->spareTexts.size() < SpareBatches)
        m_shared->spareTexts.push_back(std::move(used.text));
    if (keepRows && m_shared->spares.size() < SpareBatches)
        m_shared->spares.push_back(std::move(used.rows));
}

void ParallelSearch::beginAdding() {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->adding = true;
}

void ParallelSearch::endAdding() {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->adding = false;
    m_shared->wakeCallerIfAnswered();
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
