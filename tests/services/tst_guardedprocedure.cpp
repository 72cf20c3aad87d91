/*
 * Tests GuardedProcedure with a RecordingReporter, either passed in or installed process-wide.
 * Each test runs steps that throw or not, then compares the collected reports of procedure name,
 * step number and description, which shows which steps run after a failure and how each kind of
 * thrown value is described.
 */
#include "engine/system/Failure.h"
#include "services/GuardedProcedure.h"
#include "support/RecordingReporter.h"

#include <QTest>

using namespace textquarry;
using textquarry::test::RecordingReporter;
using textquarry::test::Report;

using namespace Qt::StringLiterals;
using textquarry::GuardedProcedure;

namespace {

// Unguarded code that fails, called from a guarded step.
int unguardedHelper() {
    // Always throws, so no caller ever gets an int back from it.
    textquarry::throwFailure(textquarry::FailureText::IndexOutOfBounds);
}

} // namespace

class TestGuardedProcedure : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void failedStepIsReportedAndNextStepRuns();
    void failedTestRunsItsGroup();
    void failedLoopHeadEntersTheBody();
    void failureInsideLoopBodyKeepsLooping();
    void nestedProcedureReportsItsOwnFailure();
    void unguardedCalleeIsReportedWithCallersLine();
    void describesEveryKindOfException_data();
    void describesEveryKindOfException();
    void installedReporterIsUsedByDefault();
};

void TestGuardedProcedure::failedStepIsReportedAndNextStepRuns() {
    RecordingReporter reporter;
    // The reporter is passed in, so reports go to it rather than to the installed one.
    GuardedProcedure proc(u"Quarrier.Form1.PushButton7_Click"_s, reporter);
    QCOMPARE(proc.currentLine(), 0);
    int value = 1;
    // A failed step returns false, but side effects done before the throw stay: value is 2 here,
    // then 12 after step 102.
    QVERIFY(!proc.step(100, [&] {
        value = 2;
        textquarry::throwFailure(textquarry::FailureText::PermissionDenied);
    }));
    QVERIFY(proc.step(102, [&] { value += 10; }));
    // Any text given to throwFailure, non-ASCII included, is reported unchanged.
    QVERIFY(!proc.step(104, [] { textquarry::throwFailure(u"Second \u00C4rger"_s); }));
    QCOMPARE(value, 12);
    QCOMPARE(reporter.reports,
             (QList<Report>{{u"Quarrier.Form1.PushButton7_Click"_s, 100, u"Permission denied"_s},
                            {u"Quarrier.Form1.PushButton7_Click"_s, 104, u"Second \u00C4rger"_s}}));
}

void TestGuardedProcedure::failedTestRunsItsGroup() {
    RecordingReporter reporter;
    GuardedProcedure proc(u"Quarrier.Main.SaveListviewProperlySpaced"_s, reporter);
    // The failed test yields true; a test that returns false without failing yields false and adds
    // no report.
    QVERIFY(proc.test(110, [] { return unguardedHelper() > 0; }));
    QVERIFY(!proc.test(112, [] { return false; }));
    QCOMPARE(reporter.reports.size(), 1);
    QCOMPARE(reporter.reports.first().line, 110);
}

void TestGuardedProcedure::failedLoopHeadEntersTheBody() {
    RecordingReporter reporter;
    GuardedProcedure proc(u"Quarrier.Form1.PushButton1_Click"_s, reporter);
    int passes = 0;
    // count is read once, and its failure makes loopCount give 1, so the body runs a single pass.
    for (long long pass = 0, count = proc.loopCount(120, [] { return unguardedHelper(); });
         pass < count; ++pass)
        proc.step(122, [&] { ++passes; });
    QCOMPARE(passes, 1);
    // A loop head that succeeds returns its own value, widened to long long.
    QCOMPARE(proc.loopCount(124, [] { return 3; }), 3LL);
    QCOMPARE(reporter.reports.size(), 1);
    QCOMPARE(reporter.reports.first().line, 120);
}

void TestGuardedProcedure::failureInsideLoopBodyKeepsLooping() {
    RecordingReporter reporter;
    GuardedProcedure proc(u"Quarrier.Form1.PushButton3_Click"_s, reporter);
    QList<int> done;
    // Only file 2 fails at step 114, and step 120 still runs for all three files.
    for (int file = 1; file <= 3; ++file) {
        proc.step(114, [&] {
            if (file == 2)
                textquarry::throwFailure(textquarry::FailureText::FileNotFound);
        });
        proc.step(120, [&] { done.append(file); });
    }
    QCOMPARE(done, (QList<int>{1, 2, 3}));
    QCOMPARE(reporter.reports.size(), 1);
    QCOMPARE(reporter.reports.first().line, 114);
}

void TestGuardedProcedure::nestedProcedureReportsItsOwnFailure() {
    RecordingReporter reporter;
    GuardedProcedure outer(u"Quarrier.Form2.PushButton6_Click"_s, reporter);
    const bool outerStepCompleted = outer.step(106, [&] {
        GuardedProcedure inner(u"Quarrier.Main.SaveListviewProperlySpaced"_s, reporter);
        inner.step(178, [] { textquarry::throwFailure(textquarry::FailureText::PathNotFound); });
        inner.step(180, [] {});
    });
    QVERIFY(outerStepCompleted);
    QCOMPARE(reporter.reports, (QList<Report>{{u"Quarrier.Main.SaveListviewProperlySpaced"_s, 178,
                                               u"Path not found"_s}}));
}

void TestGuardedProcedure::unguardedCalleeIsReportedWithCallersLine() {
    RecordingReporter reporter;
    GuardedProcedure proc(u"Quarrier.Form1.PushButton3_Click"_s, reporter);
    // The report carries the guarded step's number 120, not anything from inside the helper, and
    // currentLine stays at 120.
    proc.step(120, [] { unguardedHelper(); });
    QCOMPARE(reporter.reports, (QList<Report>{{u"Quarrier.Form1.PushButton3_Click"_s, 120,
                                               u"Index out of bounds"_s}}));
    QCOMPARE(proc.currentLine(), 120);
}

void TestGuardedProcedure::describesEveryKindOfException_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("description");
    QTest::newRow("failure") << 0 << u"Overflow"_s;
    // A std::exception is described by its what() text.
    QTest::newRow("standard exception") << 1 << u"vector too long"_s;
    QTest::newRow("anything else") << 2 << u"Unknown failure"_s;
}

void TestGuardedProcedure::describesEveryKindOfException() {
    QFETCH(int, kind);
    QFETCH(QString, description);
    RecordingReporter reporter;
    GuardedProcedure proc(u"Quarrier.Form1.PushButton4_Click"_s, reporter);
    proc.step(100, [kind] {
        if (kind == 0)
            textquarry::throwFailure(textquarry::FailureText::Overflow);
        if (kind == 1)
            throw std::length_error("vector too long");
        // A value that is neither a Failure nor a std::exception is described as "Unknown
        // failure".
        throw 42;
    });
    QCOMPARE(reporter.reports.size(), 1);
    QCOMPARE(reporter.reports.first().description, description);
}

void TestGuardedProcedure::installedReporterIsUsedByDefault() {
    RecordingReporter reporter;
    // install sets the reporter used by procedures built without one; the block ends the first
    // procedure before the reporter is taken out again.
    textquarry::FailureReporter::install(&reporter);
    {
        GuardedProcedure proc(u"Quarrier.Form1.PushButton8_Click"_s);
        proc.step(100, [] { textquarry::throwFailure(textquarry::FailureText::TypeMismatch); });
    }
    // install(nullptr) brings back a fallback reporter that is not the test's.
    textquarry::FailureReporter::install(nullptr);
    QCOMPARE(reporter.reports.size(), 1);
    QVERIFY(&textquarry::FailureReporter::current() != &reporter);
    // The fallback writes to the warning log.
    QTest::ignoreMessage(QtWarningMsg, "Overflow in Quarrier.Form1.PushButton8_Click at line 102");
    GuardedProcedure proc(u"Quarrier.Form1.PushButton8_Click"_s);
    proc.step(102, [] { textquarry::throwFailure(textquarry::FailureText::Overflow); });
}

QTEST_GUILESS_MAIN(TestGuardedProcedure)
#include "tst_guardedprocedure.moc"
