#pragma once

#include <atomic>

namespace textquarry {

namespace detail {
// Set by a ticker every ~12 ms (or kept set when every yield must run events).
extern std::atomic<bool> g_yieldDue;
void yieldSlowPath();
} // namespace detail

// Lets pending user-interface events run, at most about every 12 ms. Long
// work calls this at every point where the user may act (per line, per file,
// per row, per directory entry); the fast path is one relaxed load.
inline void yieldPoint() {
    if (detail::g_yieldDue.load(std::memory_order_relaxed)) [[unlikely]]
        detail::yieldSlowPath();
}

// Tests: make every yield point process events (true) or return to the
// timed behaviour (false).
void setYieldEveryCall(bool everyCall);

} // namespace textquarry
