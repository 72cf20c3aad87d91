#include "EventWaiter.h"

#include "YieldPoint.h"

#include <QCoreApplication>
#include <QThread>

namespace textquarry {

namespace {

bool onEventThread() {
    const QCoreApplication* const application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

EventWaiter::EventWaiter(std::function<bool()> stopRequested)
    : m_stopRequested(std::move(stopRequested)) {}

void EventWaiter::wait() {
    while (!m_woken.exchange(false)) {
        if (programEnding())
            throw ProgramEnding();
        if (m_stopRequested && m_stopRequested())
            throw RunStopped();
        if (onEventThread())
            // Returns once an event has run: the wake's call, a click on
            // Stop, a window closed.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        else
            m_woken.wait(false);
    }
}

void EventWaiter::wake() {
    m_woken.store(true);
    m_woken.notify_one();
    // An empty call queued to the application wakes its event loop; the
    // waiting loop then finds the flag set.
    if (QCoreApplication* const application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application, [] {}, Qt::QueuedConnection);
}

} // namespace textquarry
