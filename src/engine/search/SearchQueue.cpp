#include "SearchQueue.h"

#include "FileText.h"
#include "engine/rows/Utf8Rows.h"
#include "engine/system/Failure.h"
#include "engine/text/UnitSource.h"
#include "engine/text/Utf8Lookout.h"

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
        if (std::shared_ptr<Slot> check = restCheckDue())
            return {check};
        Batch batch;
        // The caller waits for every stretch of a Held file at the front;
        // while the rest of it is checked, they wait for the check, which
        // then has the cores.
        const FileJob* held = nullptr;
        const FileJob* checked = nullptr;
        if (!queue.empty() && queue.front()->job->utf8 == FileJob::Utf8::Held) {
            const FileJob* front = queue.front()->job.get();
            (front->checking ? checked : held) = front;
        }
        const qsizetype reach = std::min<qsizetype>(qsizetype(queue.size()), Lookahead);
        for (qsizetype index = 0; index < qsizetype(queue.size()); ++index) {
            const std::shared_ptr<Slot>& slot = queue[size_t(index)];
            const bool awaited = index == 0 || slot->job.get() == held;
            if (index >= reach && !awaited)
                break;
            if (slot->state != Slot::State::Waiting || slot->job.get() == checked) {
                if (batch.empty())
                    continue;
                break; // a batch is a run of neighbours
            }
            // The slots the caller waits for always go; others wait while
            // much text is held already.
            if (!awaited && heldText > settings.heldBytes)
                break;
            // A stretch of a large file is work enough on its own.
            const bool unopened = slot->part.stretch == 0;
            if (!batch.empty() && !unopened)
                break;
            slot->state = Slot::State::Running;
            // A file found UTF-8 by a check of its rest is not checked again.
            slot->checkUtf8 = slot->job->utf8 != FileJob::Utf8::Confirmed;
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
        if (slot.checksRest) {
            // From the first stretch that had not found its bytes UTF-8.
            const FilePlan& plan = *slot.plan;
            const qint64 from = plan.unitOffset + qint64(part.stretch) * plan.stretchUnits;
            slot.notUtf8 =
                !RestIsUtf8(*plan.file, from, plan.unitOffset + plan.units, plan.path, stop);
            return;
        }
        if (!slot.plan) {
            slot.plan = std::make_shared<FilePlan>(
                PlanFile(*settings.files, job.file.path, buffers.stretchBytes,
                         job.file.options.lookForNul, stop, job.file.options.textFormat));
            job.file.identity = slot.plan->identity;
            job.plan = slot.plan;
        }
        part.stretchCount = slot.plan->stretchCount;
        const SearchOptions& options = job.file.options;
        // The first stretch tells whether the file holds a NUL byte near its start.
        bool* const holdsNul = part.stretch == 0 ? &job.file.holdsNul : nullptr;
        if (const std::optional<char> terminator = options.utf8Terminator) {
            Utf8Rows text(*terminator);
            text.reuse(std::move(part.text));
            SearchStretch(*slot.plan, part.stretch, options, text, buffers, stop, holdsNul,
                          slot.checkUtf8);
            part.textRows = text.rowCount();
            part.text = text.takeText();
        } else {
            part.linesOwned = SearchStretch(*slot.plan, part.stretch, options, part.rows, buffers,
                                            stop, holdsNul, slot.checkUtf8);
        }
    } catch (const NotUtf8&) {
        slot.notUtf8 = true;
    } catch (const Failure& failure) {
        slot.failure = failure.description();
    } catch (const std::bad_alloc&) {
        slot.failure = outOfMemory(job.file.path);
    } catch (const std::exception& exception) {
        slot.failure = QString::fromUtf8(exception.what());
    }
    if (slot.checksRest)
        return;
    // A file of one stretch is closed here, on the searching thread, not
    // where its result is taken: closing costs a call to the system, and the
    // window takes thousands of small files. One to be searched again as
    // Windows-1252 is read through the same handle.
    if (slot.plan && slot.plan->stretchCount == 1 && !slot.notUtf8) {
        slot.plan.reset();
        job.plan.reset();
    }
    if (slot.failure || slot.notUtf8) {
        // Whatever it found before the failure is no part of the result.
        part.rows.clear();
        part.text.clear();
        part.textRows = 0;
    }
}

void SearchQueue::finish(const std::shared_ptr<Slot>& slot) {
    const std::lock_guard lock(mutex);
    if (slot->checksRest) {
        settleRestCheck(*slot);
        wakeCallerIfAnswered();
        return;
    }
    if (slot->dropped)
        return;
    slot->state = Slot::State::Done;
    heldText += heldBytes(slot->part);
    FileJob& job = *slot->job;
    if (slot->notUtf8 && job.utf8 != FileJob::Utf8::Confirmed) {
        searchAgainAsWindows1252(job);
    } else if (slot->notUtf8 || slot->failure) {
        // A file found UTF-8 whole that a stretch then finds is not changed
        // while it was read. A failure ends the file: its later stretches are
        // never handed over.
        if (!slot->failure)
            slot->failure = changedWhileRead(job.file.path);
        if (job.utf8 == FileJob::Utf8::Held)
            failHeldFile(job, *slot->failure);
        else
            dropFollowing(std::find(queue.begin(), queue.end(), slot), &job);
    } else {
        if (slot->part.stretch == 0 && slot->part.stretchCount > 1) {
            if (slot->plan->utf8Unconfirmed)
                job.utf8 = FileJob::Utf8::Held;
            addStretches(slot);
            workToDo.notify_all();
        }
        countConfirmed(*slot);
    }
    wakeCallerIfAnswered();
}

// A stretch of a Held file found its bytes UTF-8: once all have, the file is.
void SearchQueue::countConfirmed(Slot& slot) {
    FileJob& job = *slot.job;
    if (job.utf8 != FileJob::Utf8::Held)
        return;
    job.heldBytes += heldBytes(slot.part);
    if (++job.stretchesConfirmed == slot.part.stretchCount)
        job.utf8 = FileJob::Utf8::Confirmed;
    else if (holdsTooMuch(job))
        workToDo.notify_all(); // the rest of it is checked now
}

// Whether a Held file's parts would come to more than may be held, going by
// what its stretches done so far hold on average: a file with many rows then
// has the rest of its bytes checked early, while its other stretches wait.
bool SearchQueue::holdsTooMuch(const FileJob& job) const {
    const qint64 stretches = job.plan ? job.plan->stretchCount : 1;
    return qint64(job.heldBytes) * stretches >
           qint64(settings.heldUnconfirmedBytes) * std::max(job.stretchesConfirmed, 1);
}

// A Held file at the front whose parts hold too much has the rest of its
// bytes checked at once, by the worker that asks for work next, instead of
// holding more.
std::shared_ptr<Slot> SearchQueue::restCheckDue() {
    if (queue.empty())
        return nullptr;
    const std::shared_ptr<Slot>& front = queue.front();
    FileJob& job = *front->job;
    if (job.utf8 != FileJob::Utf8::Held || job.checking || !holdsTooMuch(job))
        return nullptr;
    job.checking = true;
    auto check = std::make_shared<Slot>();
    check->checksRest = true;
    check->state = Slot::State::Running;
    check->job = front->job;
    check->plan = job.plan;
    // The stretches done so far have checked their own bytes.
    const auto firstUndone =
        std::find_if(queue.begin(), queue.end(), [&](const std::shared_ptr<Slot>& slot) {
            return slot->job.get() != &job || slot->state != Slot::State::Done;
        });
    check->part.stretch = firstUndone != queue.end() && (*firstUndone)->job.get() == &job
                              ? (*firstUndone)->part.stretch
                              : job.plan->stretchCount;
    check->stop = front->stop; // stops when the file's slots are dropped
    return check;
}

void SearchQueue::settleRestCheck(Slot& check) {
    FileJob& job = *check.job;
    job.checking = false;
    if (job.utf8 != FileJob::Utf8::Held || check.stop.stop_requested())
        return;
    if (check.failure)
        failHeldFile(job, *check.failure);
    else if (check.notUtf8)
        searchAgainAsWindows1252(job);
    else
        job.utf8 = FileJob::Utf8::Confirmed;
    workToDo.notify_all();
}

// Puts one slot in the place of all of a file's slots.
void SearchQueue::replaceJob(FileJob& job, std::shared_ptr<Slot> replacement) {
    const auto first = std::find_if(queue.begin(), queue.end(),
                                    [&](const auto& slot) { return slot->job.get() == &job; });
    if (first == queue.end())
        return;
    replacement->job = (*first)->job;
    queue.insert(dropSlots(first, &job), std::move(replacement));
}

// A file planned as UTF-8 is not: nothing of it was handed over, and it is
// searched again from its start as Windows-1252, through the same handle.
void SearchQueue::searchAgainAsWindows1252(FileJob& job) {
    auto plan = std::make_shared<const FilePlan>(AsWindows1252(*job.plan));
    job.plan = plan;
    job.utf8 = FileJob::Utf8::Settled;
    auto again = std::make_shared<Slot>();
    again->part.stretchCount = plan->stretchCount;
    again->plan = std::move(plan);
    replaceJob(job, std::move(again));
    workToDo.notify_all();
}

// A Held file that fails gives nothing but its failure.
void SearchQueue::failHeldFile(FileJob& job, const QString& failure) {
    job.utf8 = FileJob::Utf8::Settled;
    auto failed = std::make_shared<Slot>();
    failed->state = Slot::State::Done;
    failed->failure = failure;
    replaceJob(job, std::move(failed));
}

// What the caller waits for: the front piece done (and not held), or the
// end of the files.
bool SearchQueue::answerReady() const {
    if (queue.empty())
        return !adding;
    const Slot& front = *queue.front();
    return front.state == Slot::State::Done && front.job->utf8 != FileJob::Utf8::Held;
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
        next->plan = first->plan;
        next->part.stretch = stretch;
        next->part.stretchCount = first->part.stretchCount;
        at = queue.insert(at + 1, std::move(next));
    }
}

// Drops the job's slots from `from` on (a file's stretches stand together
// in the queue); returns where they stood.
SearchQueue::Position SearchQueue::dropSlots(Position from, const FileJob* job) {
    while (from != queue.end() && (*from)->job.get() == job) {
        Slot& dropped = **from;
        dropped.dropped = true;
        dropped.stop.request_stop();
        if (dropped.state == Slot::State::Done)
            heldText -= heldBytes(dropped.part);
        from = queue.erase(from);
    }
    return from;
}

// Drops the slots of the job that follow `at`.
void SearchQueue::dropFollowing(Position at, const FileJob* job) {
    if (at != queue.end())
        dropSlots(at + 1, job);
}

void SearchQueue::dropRest(const FileJob* job) {
    const std::lock_guard lock(mutex);
    if (queue.empty() || queue.front()->job.get() != job)
        return;
    dropSlots(queue.begin(), job);
    workToDo.notify_all();
}

std::optional<SearchQueue::Taken> SearchQueue::take(ResultWaiter* waiting) {
    std::unique_lock lock(mutex);
    while (true) {
        if (queue.empty() && !adding)
            return std::nullopt;
        const std::shared_ptr<Slot> front = queue.empty() ? nullptr : queue.front();
        if (front && answerReady()) {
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
