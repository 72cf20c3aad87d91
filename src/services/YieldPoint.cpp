#include "YieldPoint.h"

#include <QCoreApplication>
#include <QThread>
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
std::atomic<bool> g_ending = false;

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
    QCoreApplication* const application = QCoreApplication::instance();
    // Without an application there are no events to run and nothing to tick
    // for: the flag stays clear and later yield points cost one load.
    if (!application) {
        g_yieldDue.store(false, std::memory_order_relaxed);
        return;
    }
    if (QThread::currentThread() != application->thread())
        return;
    if (g_ending.load())
        throw ProgramEnding();
    if (!g_everyCall.load(std::memory_order_relaxed))
        g_yieldDue.store(false, std::memory_order_relaxed);
    ensureTickerRunning();
    QCoreApplication::processEvents();
    if (g_ending.load())
        throw ProgramEnding();
}

} // namespace detail

void requestProgramEnd() {
    g_ending.store(true);
    // The next yield point takes the slow path and throws.
    detail::g_yieldDue.store(true, std::memory_order_relaxed);
}

bool programEnding() {
    return g_ending.load();
}

void cancelProgramEnd() {
    g_ending.store(false);
}

void setYieldEveryCall(bool everyCall) {
    g_everyCall.store(everyCall, std::memory_order_relaxed);
    detail::g_yieldDue.store(true, std::memory_order_relaxed);
}

} // namespace textquarry
