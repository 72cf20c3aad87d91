#pragma once

#include <atomic>

namespace textquarry {

namespace detail {
// Set by a ticker every ~12 ms (or kept set when every yield must run events).
extern std::atomic<bool> g_yieldDue;
void yieldSlowPath();
} // namespace detail

// Long work that the user ends: it unwinds from its next yield past every
// guard, without a report.
struct Interruption {};
// The program is ending (a window was closed).
struct ProgramEnding : Interruption {};
// The user stopped a run; the run ends as a finished run does.
struct RunStopped : Interruption {};

// The program is ending (a window was closed): from now on every yield point
// throws ProgramEnding.
void requestProgramEnd();
bool programEnding();
// Tests: a program that goes on after all.
void cancelProgramEnd();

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
    if (detail::g_yieldDue.load(std::memory_order_relaxed)) [[unlikely]]
        detail::yieldSlowPath();
}

// Tests: make every yield point process events (true) or return to the
// timed behaviour (false).
void setYieldEveryCall(bool everyCall);

} // namespace textquarry
