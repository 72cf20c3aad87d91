#include "YieldPoint.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

namespace textquarry {

// Raises the due flag every tick, so that the fast path of a yield point never
// has to read the clock.
class YieldTicker {
public:
    YieldTicker() : m_thread([this](std::stop_token stop) { run(stop); }) {}

    static void ensureRunning() { static YieldTicker ticker; }

private:
    static constexpr auto TickInterval = std::chrono::milliseconds(12);

    void run(const std::stop_token& stop) {
        std::unique_lock lock(m_mutex);
        while (!stop.stop_requested()) {
            m_wakeUp.wait_for(lock, stop, TickInterval, [] { return false; });
            YieldPoints::s_due.store(true, std::memory_order_relaxed);
        }
    }

    std::mutex m_mutex;
    std::condition_variable_any m_wakeUp;
    std::jthread m_thread; // last: joined before the members it uses go away
};

void YieldPoints::runEvents() {
    QCoreApplication* const application = QCoreApplication::instance();
    // Without an application there are no events to run and nothing to tick
    // for: the flag stays clear and later yield points cost one load.
    if (!application) {
        s_due.store(false, std::memory_order_relaxed);
        return;
    }
    if (QThread::currentThread() != application->thread())
        return;
    if (s_ending.load())
        throw ProgramEnding();
    if (!s_everyCall.load(std::memory_order_relaxed))
        s_due.store(false, std::memory_order_relaxed);
    YieldTicker::ensureRunning();
    QCoreApplication::processEvents();
    if (s_ending.load())
        throw ProgramEnding();
}

void YieldPoints::requestProgramEnd() {
    s_ending.store(true);
    // The next yield point takes the slow path and throws.
    s_due.store(true, std::memory_order_relaxed);
}

} // namespace textquarry
