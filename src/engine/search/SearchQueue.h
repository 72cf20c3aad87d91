#pragma once

// The state the parallel search shares with its workers: the queue of
// stretches in hand-over order, and how workers and the caller wait on it.
#include "SearchedFile.h"

#include <QDir>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace textquarry {

namespace searchqueue {

// Pieces of work from the front of the queue a worker may start.
inline constexpr qsizetype Lookahead = 256;
// Files not opened yet are taken a few at a time: most are small, and taking
// them one by one would cost more in handing over than in searching.
inline constexpr qsizetype FilesTakenTogether = 16;

inline qsizetype heldBytes(const SearchedPart& part) {
    return part.rows.heldBytes() + part.text.size();
}

inline QString outOfMemory(const QString& path) {
    return QStringLiteral("Out of memory: %1").arg(QDir::toNativeSeparators(path));
}

// A file being searched: what its stretches share.
struct FileJob {
    SearchedFile file;
    // Made by the first stretch, with the file's one open handle; the other
    // stretches are added once it is there.
    std::shared_ptr<const FilePlan> plan;
    // A file searched as UTF-8 before all of it is known to be (a plan's
    // utf8Unconfirmed) is Held: none of its parts is handed over until each
    // stretch has found its bytes UTF-8, or a check of the rest has.
    enum class Utf8 { Settled, Held, Confirmed };
    Utf8 utf8 = Utf8::Settled;
    int stretchesConfirmed = 0;
    qsizetype heldBytes = 0; // in its finished parts while Held
    bool checking = false;   // the rest of it is being checked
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
    // The plan the stretch searches by: made by the first stretch unless
    // given.
    std::shared_ptr<const FilePlan> plan;
    // The stretch checks that its bytes are UTF-8 (when the plan asks).
    bool checkUtf8 = true;
    // The file, planned as UTF-8, is not.
    bool notUtf8 = false;
    // Not a stretch but a check of a Held file's bytes from this part's
    // stretch on (outside the queue; it stops with the file's first slot).
    bool checksRest = false;
};

} // namespace searchqueue

// What the parallel search shares with its workers.
struct SearchQueue {
    using FileJob = searchqueue::FileJob;
    using Slot = searchqueue::Slot;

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
    // The caller waits for the front piece (or for more files); the worker
    // that makes its answer ready wakes it, once.
    bool callerWaiting = false;
    ResultWaiter* waiter = nullptr; // how the caller waits, while it waits

    using Batch = std::vector<std::shared_ptr<Slot>>;
    Batch takeWork();
    void run();
    void work(Slot& slot, SearchBuffers& buffers);
    void finish(const std::shared_ptr<Slot>& slot);
    bool answerReady() const;
    void wakeCallerIfAnswered();
    void addStretches(const std::shared_ptr<Slot>& first);
    using Position = std::deque<std::shared_ptr<Slot>>::iterator;
    Position dropSlots(Position from, const FileJob* job);
    void dropFollowing(Position at, const FileJob* job);
    void countConfirmed(Slot& slot);
    bool holdsTooMuch(const FileJob& job) const;
    std::shared_ptr<Slot> restCheckDue();
    void settleRestCheck(Slot& check);
    void replaceJob(FileJob& job, std::shared_ptr<Slot> replacement);
    void searchAgainAsWindows1252(FileJob& job);
    void failHeldFile(FileJob& job, const QString& failure);
    std::optional<Taken> take(ResultWaiter* waiter);
    void dropRest(const FileJob* job);
};

} // namespace textquarry
