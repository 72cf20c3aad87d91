#include "ParallelSearch.h"

#include "engine/rows/Utf8Rows.h"
#include "engine/system/Failure.h"

#include <QDir>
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
// A caller waiting for a file looks again at least this often: files done
// within a batch are handed over without waking it, and a batch may then be
// held up by a file that reads slowly (a pipe).
constexpr auto LookAgain = 2ms;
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

qsizetype heldBytes(const SearchedPart& part) {
    return part.rows.heldBytes() + part.text.size();
}

QString outOfMemory(const QString& path) {
    return QStringLiteral("Out of memory: %1").arg(QDir::toNativeSeparators(path));
}

// A file being searched: what its stretches share.
struct FileJob {
    SearchedFile file;
    // Made by the first stretch, with the file's one open handle; the other
    // stretches are added once it is there.
    std::shared_ptr<const FilePlan> plan;
};

// One piece of work: a stretch of a file.
struct Slot {
    enum class State { Waiting, Running, Done };
    State state = State::Waiting;
    bool dropped = false;
    std::shared_ptr<FileJob> job;
    std::stop_source stop;
    SearchedPart part;
    // Why the file could not be read; no stretch of it follows this one.
    std::optional<QString> failure;
};

} // namespace

struct ParallelSearch::Shared {
    // A finished piece as the caller takes it.
    struct Taken {
        std::shared_ptr<FileJob> job;
        SearchedPart part;
        std::optional<QString> failure;
    };

    std::mutex mutex;
    std::condition_variable workToDo;
    std::condition_variable resultReady;
    std::condition_variable workerLeft;
    std::deque<std::shared_ptr<Slot>> queue; // in hand-over order
    std::vector<RowBatch> spares;
    std::vector<QByteArray> spareTexts;
    SearchBuffers settings;
    qint64 nextFile = 0;
    qsizetype heldText = 0;
    qint64 linesHandedBack = 0; // in the stretches handed over of the current file
    int liveWorkers = 0;
    bool closing = false;
    bool adding = false; // more files may come

    using Batch = std::vector<std::shared_ptr<Slot>>;
    Batch takeWork();
    void run();
    void work(Slot& slot, SearchBuffers& buffers);
    void finish(const std::shared_ptr<Slot>& slot, bool wake);
    void addStretches(const std::shared_ptr<Slot>& first);
    void dropFollowing(std::deque<std::shared_ptr<Slot>>::iterator at, const FileJob* job);
    std::optional<Taken> take(const std::function<void()>& whileWaiting);
    void dropRest(const FileJob* job);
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
            const bool unopened = slot->part.stretch == 0;
            if (!batch.empty() && !unopened)
                break;
            slot->state = Slot::State::Running;
            if (!spares.empty()) {
                slot->part.rows = std::move(spares.back());
                spares.pop_back();
            }
            if (!spareTexts.empty()) {
                slot->part.text = std::move(spareTexts.back());
                spareTexts.pop_back();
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
        // Each file is ready for the caller as soon as it is done, so that it
        // never waits on files it does not need yet; it is woken once a batch.
        for (const std::shared_ptr<Slot>& slot : batch) {
            work(*slot, buffers);
            finish(slot, slot == batch.back());
        }
    }
    const std::lock_guard lock(mutex);
    --liveWorkers;
    workerLeft.notify_all();
}

void ParallelSearch::Shared::work(Slot& slot, SearchBuffers& buffers) {
    SearchedPart& part = slot.part;
    FileJob& job = *slot.job;
    const std::stop_token stop = slot.stop.get_token();
    try {
        if (part.stretch == 0) {
            auto plan = std::make_shared<FilePlan>(
                PlanFile(*settings.files, job.file.path, buffers.stretchBytes,
                         job.file.options.lookForNul, stop, job.file.options.textFormat));
            job.file.identity = plan->identity;
            job.plan = std::move(plan);
        }
        part.stretchCount = job.plan->stretchCount;
        const SearchOptions& options = job.file.options;
        // The first stretch tells whether the file holds a NUL byte near its start.
        bool* const holdsNul = part.stretch == 0 ? &job.file.holdsNul : nullptr;
        if (const std::optional<char> terminator = options.utf8Terminator) {
            Utf8Rows text(*terminator);
            text.reuse(std::move(part.text));
            SearchStretch(*job.plan, part.stretch, options, text, buffers, stop, holdsNul);
            part.textRows = text.rowCount();
            part.text = text.takeText();
        } else {
            part.linesOwned =
                SearchStretch(*job.plan, part.stretch, options, part.rows, buffers, stop, holdsNul);
        }
    } catch (const Failure& failure) {
        slot.failure = failure.description();
    } catch (const std::bad_alloc&) {
        slot.failure = outOfMemory(job.file.path);
    } catch (const std::exception& exception) {
        slot.failure = QString::fromUtf8(exception.what());
    }
    // A file of one stretch is closed here, on the searching thread, not
    // where its result is taken: closing costs a call to the system, and the
    // window takes thousands of small files.
    if (job.plan && job.plan->stretchCount == 1)
        job.plan.reset();
    if (slot.failure) {
        // Whatever it found before the failure is no part of the result.
        part.rows.clear();
        part.text.clear();
        part.textRows = 0;
    }
}

void ParallelSearch::Shared::finish(const std::shared_ptr<Slot>& slot, bool wake) {
    const std::lock_guard lock(mutex);
    if (slot->dropped)
        return;
    slot->state = Slot::State::Done;
    heldText += heldBytes(slot->part);
    if (slot->failure) {
        // A failure ends the file: its later stretches are never handed over.
        dropFollowing(std::find(queue.begin(), queue.end(), slot), slot->job.get());
    } else if (slot->part.stretch == 0 && slot->part.stretchCount > 1) {
        addStretches(slot);
        workToDo.notify_all();
    }
    if (wake)
        resultReady.notify_all();
}

// A file found to have several stretches gets a slot for each of the
// others, right after its first.
void ParallelSearch::Shared::addStretches(const std::shared_ptr<Slot>& first) {
    auto at = std::find(queue.begin(), queue.end(), first);
    for (int stretch = 1; stretch < first->part.stretchCount; ++stretch) {
        auto next = std::make_shared<Slot>();
        next->job = first->job;
        next->part.stretch = stretch;
        next->part.stretchCount = first->part.stretchCount;
        at = queue.insert(at + 1, std::move(next));
    }
}

// Drops the slots of the job that follow `at` (a file's stretches stand
// together in the queue).
void ParallelSearch::Shared::dropFollowing(std::deque<std::shared_ptr<Slot>>::iterator at,
                                           const FileJob* job) {
    if (at == queue.end())
        return;
    auto next = at + 1;
    while (next != queue.end() && (*next)->job.get() == job) {
        Slot& dropped = **next;
        dropped.dropped = true;
        dropped.stop.request_stop();
        if (dropped.state == Slot::State::Done)
            heldText -= heldBytes(dropped.part);
        next = queue.erase(next);
    }
}

void ParallelSearch::Shared::dropRest(const FileJob* job) {
    const std::lock_guard lock(mutex);
    if (queue.empty() || queue.front()->job.get() != job)
        return;
    dropFollowing(queue.begin(), job);
    Slot& front = *queue.front();
    front.dropped = true;
    front.stop.request_stop();
    if (front.state == Slot::State::Done)
        heldText -= heldBytes(front.part);
    queue.pop_front();
    workToDo.notify_all();
}

std::optional<ParallelSearch::Shared::Taken>
ParallelSearch::Shared::take(const std::function<void()>& whileWaiting) {
    std::unique_lock lock(mutex);
    while (true) {
        if (queue.empty() && !adding)
            return std::nullopt;
        const std::shared_ptr<Slot> front = queue.empty() ? nullptr : queue.front();
        if (front && front->state == Slot::State::Done) {
            // Workers wait only when the queue's front part is taken, or much
            // text is held: then the hand-over makes room.
            const bool roomMade =
                qsizetype(queue.size()) > Lookahead || heldText > settings.heldBytes;
            queue.pop_front();
            heldText -= heldBytes(front->part);
            if (roomMade)
                workToDo.notify_all();
            SearchedPart& part = front->part;
            if (part.stretch == 0)
                linesHandedBack = 0;
            part.linesBefore = linesHandedBack;
            linesHandedBack += part.linesOwned;
            return Taken{front->job, std::move(part), std::move(front->failure)};
        }
        if (!whileWaiting) {
            resultReady.wait_for(lock, LookAgain);
            continue;
        }
        resultReady.wait_for(lock, WaitSlice);
        lock.unlock();
        whileWaiting();
        lock.lock();
    }
}

ParallelSearch::ParallelSearch(int workers, const SearchBuffers& settings)
    : m_shared(std::make_shared<Shared>()) {
    const int count = workers > 0 ? workers : defaultWorkers();
    m_shared->settings.bufferBytes = settings.bufferBytes;
    m_shared->settings.stretchBytes = settings.stretchBytes;
    m_shared->settings.heldBytes = settings.heldBytes;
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
    // the queue moves on. A caller waiting for more files hears of the first.
    if (qsizetype(m_shared->queue.size()) <= Lookahead)
        m_shared->workToDo.notify_one();
    if (m_shared->queue.size() == 1)
        m_shared->resultReady.notify_all();
    return number;
}

bool ParallelSearch::takeFile(FileResults& consumer, const std::function<void()>& whileWaiting) {
    std::optional<Shared::Taken> taken = m_shared->take(whileWaiting);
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
        taken = m_shared->take(whileWaiting);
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
