#pragma once

#include <atomic>

namespace textquarry {

namespace test {
class YieldControl;
}

// Long work that the user ends: it unwinds from its next yield past every
// guard, without a report.
struct Interruption {};
// The program is ending (a window was closed).
struct ProgramEnding : Interruption {};
// The user stopped a run; the run ends as a finished run does.
struct RunStopped : Interruption {};

// What every yield point shares: whether events are due, and whether the
// program is ending.
class YieldPoints {
public:
    static bool due() { return s_due.load(std::memory_order_relaxed); }
    // Runs the pending events of the user interface, when on its thread.
    static void runEvents();
    static void requestProgramEnd();
    static bool programEnding() { return s_ending.load(); }

private:
    friend class test::YieldControl;
    friend class YieldTicker;
    // Set by a ticker every ~12 ms (or kept set while every yield runs
    // events); starts set so that the first yield point looks for an
    // application and starts the ticker.
    static inline std::atomic<bool> s_due = true;
    static inline std::atomic<bool> s_everyCall = false;
    static inline std::atomic<bool> s_ending = false;
};

// The program is ending (a window was closed): from now on every yield point
// throws ProgramEnding.
inline void requestProgramEnd() {
    YieldPoints::requestProgramEnd();
}
inline bool programEnding() {
    return YieldPoints::programEnding();
}

// Runs work that may yield; the end of the program stops it quietly. Event
// handlers that start long work run it through here, so that nothing is
// thrown back into the event loop.
template <class Work> void runUntilProgramEnds(Work&& work) {
    try {
        work();
    } catch (const ProgramEnding&) {
    }
}

// Lets pending user-interface events run, at most about every 12 ms. Long
// work calls this at every point where the user may act (per line, per file,
// per row, per directory entry); the fast path is one relaxed load. Only the
// thread of the user interface yields; elsewhere it does nothing.
inline void yieldPoint() {
    if (YieldPoints::due()) [[unlikely]]
        YieldPoints::runEvents();
}

} // namespace textquarry
