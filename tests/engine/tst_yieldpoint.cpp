/*
 * Checks that the engine lets queued Qt events run while it works. A zero-delay timer sets a flag,
 * and a sink records that flag at each row, so each row shows whether the event had run by then.
 * One test forces a yield on every call and runs an extraction. The other calls yieldPoint with
 * timed yields until the event runs.
 */
#include "engine/Extractors.h"
#include "engine/YieldPoint.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>

using namespace textquarry;

using namespace Qt::StringLiterals;

namespace {

// Records, for every row, whether the posted event had run by then.
class WatchingRowSink final : public ExtractState::RowSink {
public:
    explicit WatchingRowSink(const bool& eventRan) : m_eventRan(eventRan) {}
    void appendRow(QStringView) override { eventRanBeforeRow.append(m_eventRan); }
    QList<bool> eventRanBeforeRow;

private:
    // This is a reference to the caller's flag, so the flag must outlive the sink.
    const bool& m_eventRan;
};

} // namespace

class TestYieldPoint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // This runs after each test, so the forced yielding cannot carry over into the timed test.
    void cleanup() { textquarry::setYieldEveryCall(false); }
    void extractionLetsEventsRunWhenEveryYieldIsDue();
    void timedYieldsRunEventsEventually();
};

void TestYieldPoint::extractionLetsEventsRunWhenEveryYieldIsDue() {
    textquarry::setYieldEveryCall(true);
    bool eventRan = false;
    QTimer::singleShot(0, this, [&eventRan] { eventRan = true; });
    QString text;
    for (int line = 0; line < 100; ++line)
        text += u"key line\r\n"_s;
    WatchingRowSink rows(eventRan);
    ExtractState::ExtractRows(textquarry::Document::fromText(text),
                              ExtractState::Window::EntireLine, u"key"_s, true, rows);
    QVERIFY(eventRan);
    // A true last entry means the event ran before the extraction finished.
    QCOMPARE(rows.eventRanBeforeRow.size(), 200);
    // The event ran in the middle of the extraction, not only after it.
    QVERIFY(rows.eventRanBeforeRow.last());
}

void TestYieldPoint::timedYieldsRunEventsEventually() {
    bool eventRan = false;
    QTimer::singleShot(0, this, [&eventRan] { eventRan = true; });
    // The 10,000 ms limit ends the loop if a yield never processes events.
    const QDeadlineTimer patience(10'000);
    while (!eventRan && !patience.hasExpired())
        textquarry::yieldPoint();
    QVERIFY(eventRan);
}

QTEST_GUILESS_MAIN(TestYieldPoint)
#include "tst_yieldpoint.moc"
