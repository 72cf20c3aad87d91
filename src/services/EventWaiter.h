#pragma once

#include "engine/search/ParallelSearch.h"

#include <atomic>
#include <functional>

namespace textquarry {

// Waits for a search result on the thread of the user interface by running
// its events: the window repaints and reacts while it waits, and the worker
// that has the result wakes it with a queued call, so nothing polls. Ending
// the program throws ProgramEnding, a stop request RunStopped.
class EventWaiter final : public ResultWaiter {
public:
    explicit EventWaiter(std::function<bool()> stopRequested);

    void wait() override;
    void wake() override;

private:
    std::function<bool()> m_stopRequested;
    std::atomic<bool> m_woken = false;
};

} // namespace textquarry
