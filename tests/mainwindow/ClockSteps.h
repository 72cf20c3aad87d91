#pragma once

#include "support/ScriptedPlatform.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>

namespace textquarry::test {

// Moves the scripted clock through the given times, one step each time
// events are processed, so a wait on the clock ends when the test says. The
// callback sees each step's index before the clock moves. A step that keeps
// the clock where it is lets events run once without time passing (showing a
// start-up window processes events once before its wait begins).
class ClockSteps : public QObject {
public:
    ClockSteps(ScriptedPlatform& platform, QList<double> times,
               std::function<void(int)> atStep = {})
        : m_platform(platform), m_times(std::move(times)), m_atStep(std::move(atStep)) {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
        m_timer.start();
    }
    int stepsTaken() const { return m_next; }

private:
    void step() {
        if (m_next >= m_times.size()) {
            m_timer.stop();
            return;
        }
        if (m_atStep)
            m_atStep(m_next);
        m_platform.setTimeOfDay(m_times[m_next++]);
    }

    ScriptedPlatform& m_platform;
    QList<double> m_times;
    std::function<void(int)> m_atStep;
    QTimer m_timer;
    int m_next = 0;
};

} // namespace textquarry::test
