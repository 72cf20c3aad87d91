#include "YieldPoint.h"

#include <QCoreApplication>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

namespace textquarry {

namespace detail {
// Starts set so that the first yield point looks for an application and starts
// the ticker.
std::atomic<bool> g_yieldDue = true;
} // namespace detail

namespace {

constexpr auto TickInterval = std::chrono::milliseconds(12);

std::atomic<bool> g_everyCall = false;

// Raises the due flag every tick, so that the fast path of a yield point never
// has to read the clock.
class YieldTicker {
public:
    YieldTicker() : m_thread([this](std::stop_token stop) { run(stop); }) {}

private:
    void run(const std::stop_token& stop) {
        std::unique_lock lock(m_mutex);
        while (!stop.stop_requested()) {
            m_wakeUp.wait_for(lock, stop, TickInterval, [] { return false; });
            detail::g_yieldDue.store(true, std::memory_order_relaxed);
        }
    }

    std::mutex m_mutex;
    std::condition_variable_any m_wakeUp;
    std::jthread m_thread; // last: joined before the members it uses go away
};

void ensureTickerRunning() {
    static YieldTicker ticker;
}

} // namespace

namespace detail {

void yieldSlowPath() {
    const bool everyCall = g_everyCall.load(std::memory_order_relaxed);
    if (!everyCall)
        g_yieldDue.store(false, std::memory_order_relaxed);
    // Without an application there are no events to run and nothing to tick
    // for: the flag stays clear and later yield points cost one load.
    if (!QCoreApplication::instance())
        return;
    ensureTickerRunning();
    QCoreApplication::processEvents();
}

} // namespace detail

void setYieldEveryCall(bool everyCall) {
    g_everyCall.store(everyCall, std::memory_order_relaxed);
    detail::g_yieldDue.store(true, std::memory_order_relaxed);
}

} // namespace textquarry
