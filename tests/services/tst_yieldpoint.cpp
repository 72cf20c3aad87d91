/*
 * Checks yieldPoint, which runs pending events. With the every-call switch on, one call must run a
 * queued zero-delay timer; with it off, repeated calls must run the timer within ten seconds.
 * cleanup turns the switch off after each test.
 */
#include "services/YieldPoint.h"
#include "support/WindowInternals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>

using namespace textquarry;

using namespace Qt::StringLiterals;

class TestYieldPoint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { textquarry::test::YieldControl::setEveryCall(false); }
    void everyYieldRunsEventsWhenAsked();
    void timedYieldsRunEventsEventually();
};

void TestYieldPoint::everyYieldRunsEventsWhenAsked() {
    textquarry::test::YieldControl::setEveryCall(true);
    bool eventRan = false;
    QTimer::singleShot(0, this, [&eventRan] { eventRan = true; });
    textquarry::yieldPoint();
    QVERIFY(eventRan);
}

void TestYieldPoint::timedYieldsRunEventsEventually() {
    bool eventRan = false;
    QTimer::singleShot(0, this, [&eventRan] { eventRan = true; });
    const QDeadlineTimer patience(10'000);
    while (!eventRan && !patience.hasExpired())
        textquarry::yieldPoint();
    QVERIFY(eventRan);
}

QTEST_GUILESS_MAIN(TestYieldPoint)
#include "tst_yieldpoint.moc"
