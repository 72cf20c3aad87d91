#include "SearchQueue.h"

#include "engine/rows/Utf8Rows.h"
#include "engine/system/Failure.h"

#include <QScopeGuard>
#include <algorithm>
#include <new>

namespace textquarry {

using namespace searchqueue;

SearchQueue::Batch SearchQueue::takeWork() {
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

void SearchQueue::run() {
    SearchBuffers buffers;
    buffers.bufferBytes = settings.bufferBytes;
    buffers.stretchBytes = settings.stretchBytes;
    for (Batch batch = takeWork(); !batch.empty(); batch = takeWork()) {
        // Each file is ready for the caller as soon as it is done, so that it
        // never waits on files it does not need yet.
        for (const std::shared_ptr<Slot>& slot : batch) {
            work(*slot, buffers);
            finish(slot);
        }
    }
    const std::lock_guard lock(mutex);
    --liveWorkers;
    workerLeft.notify_all();
}

void SearchQueue::work(Slot& slot, SearchBuffers& buffers) {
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

void SearchQueue::finish(const std::shared_ptr<Slot>& slot) {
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
    wakeCallerIfAnswered();
}

// What the caller waits for: the front piece done, or the end of the files.
bool SearchQueue::answerReady() const {
    return queue.empty() ? !adding : queue.front()->state == Slot::State::Done;
}

// Wakes a waiting caller once its answer is there: a caller that is busy
// with earlier results costs the workers nothing.
void SearchQueue::wakeCallerIfAnswered() {
    if (!callerWaiting || !answerReady())
        return;
    callerWaiting = false;
    if (waiter)
        waiter->wake();
    else
        resultReady.notify_all();
}

// A file found to have several stretches gets a slot for each of the
// others, right after its first.
void SearchQueue::addStretches(const std::shared_ptr<Slot>& first) {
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
void SearchQueue::dropFollowing(std::deque<std::shared_ptr<Slot>>::iterator at,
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

void SearchQueue::dropRest(const FileJob* job) {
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

std::optional<SearchQueue::Taken> SearchQueue::take(ResultWaiter* waiting) {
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
        callerWaiting = true;
        if (!waiting) {
            resultReady.wait(lock, [this] { return !callerWaiting || answerReady(); });
            callerWaiting = false;
            continue;
        }
        // The waiter runs the caller's own work while it waits, unlocked; it
        // returns once woken, or throws to give up waiting.
        waiter = waiting;
        lock.unlock();
        const auto stopWaiting = qScopeGuard([&] {
            lock.lock();
            waiter = nullptr;
            callerWaiting = false;
        });
        waiting->wait();
    }
}

} // namespace textquarry
