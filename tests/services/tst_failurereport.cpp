/*
 * Checks the text and look of failure message boxes and the rules by which GuardedProcedure goes
 * on after a failing step. ScriptedScope stands in for the platform and collects every box;
 * reportedLines pulls the step number back out of each box's text, so a test can compare which
 * steps failed and in what order. runSampleProcedure builds one procedure from every kind of
 * guarded step, and each data row names which steps throw.
 */
#include "engine/system/Failure.h"
#include "services/FailureReport.h"
#include "services/GuardedProcedure.h"
#include "services/ListView.h"
#include "services/ProductIdentity.h"
#include "support/ScriptedPlatform.h"

#include <QSet>
#include <QTest>

using namespace textquarry;
using textquarry::test::ScriptedPlatform;
using textquarry::test::ScriptedScope;

namespace {

const QString SampleName = QStringLiteral("Quarrier.Test.SampleProcedure");

// Finds "in <procedure> at line " in each box and reads from there up to the next '\r' as an int;
// boxes of other procedures are skipped, so nested procedures can be told apart. If no '\r'
// follows, mid takes the rest of the text.
QList<int> reportedLines(const ScriptedPlatform& platform, const QString& procedure) {
    QList<int> lines;
    const QString marker = QStringLiteral("in ") + procedure + QStringLiteral(" at line ");
    for (const ScriptedPlatform::Question& box : platform.messages()) {
        const qsizetype at = box.text.indexOf(marker);
        if (at < 0)
            continue;
        const qsizetype start = at + marker.size();
        lines.append(box.text.mid(start, box.text.indexOf(u'\r', start) - start).toInt());
    }
    return lines;
}

// A procedure of every kind of step: a plain step, a test guarding a group
// (normally false), a loop of two passes, a one-line exit test (normally
// leaving) and a step after it. The steps numbered in `failing` throw.
void runSampleProcedure(const QSet<int>& failing, QList<int>& ran) {
    GuardedProcedure proc(SampleName);
    // A step records its number in ran only after failAt, so a throwing step leaves no entry but
    // the steps after it still run.
    auto failAt = [&](int line) {
        if (failing.contains(line))
            throwFailure(FailureText::FileNotFound);
    };
    proc.step(100, [&] {
        failAt(100);
        ran << 100;
    });
    // A failing test counts as true, so with 102 failing, step 104 runs.
    if (proc.test(102, [&] {
            failAt(102);
            return false;
        })) {
        proc.step(104, [&] {
            failAt(104);
            ran << 104;
        });
    }
    // When 106 fails, loopCount yields one pass, so ran holds a single 108.
    const long long passes = proc.loopCount(106, [&] {
        failAt(106);
        return 2;
    });
    for (long long pass = 1; pass <= passes; ++pass) {
        proc.step(108, [&] {
            failAt(108);
            ran << 108;
        });
    }
    // Normally this returns true and the procedure ends before 112; when the test itself fails it
    // yields false and 112 runs.
    if (proc.leaveIf(110, [&] {
            failAt(110);
            return true;
        }))
        return;
    proc.step(112, [&] {
        failAt(112);
        ran << 112;
    });
}

// An empty ListView has no item 1, so itemText throws, and the box reads "Index out of bounds".
QString readFromEmptyList() {
    ListView list;
    return list.itemText(1);
}

// Recurses depth times first, so the failure crosses several unguarded frames before it reaches
// the guarded step.
QString deepInUnguardedCode(int depth) {
    return depth == 0 ? readFromEmptyList() : deepInUnguardedCode(depth - 1);
}

} // namespace

class FailureReportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void messageText_data();
    void messageText();
    void reportBoxStyle();
    void goingOnRules_data();
    void goingOnRules();
    void failedStepKeepsItsValue();
    void failureInUnguardedCallee();
    void nestedGuardedProcedures();
};

void FailureReportTest::messageText_data() {
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("expected");

    // Every expected text is the description, CRLF, "in <procedure> at line <n>", two CRs and then
    // this request.
    const QString request = QStringLiteral("Please email screenshot of this message to ") +
                            QString(ProductIdentity::SupportAddress);
    QTest::newRow("writer opening the file")
        << QStringLiteral("Quarrier.Main.SaveListviewProperlySpaced") << 178
        << QStringLiteral("Permission denied")
        << QStringLiteral("Permission denied\r\nin Quarrier.Main.SaveListviewProperlySpaced at "
                          "line 178\r\r") +
               request;
    QTest::newRow("first step, plain decimal")
        << QStringLiteral("Quarrier.Form2.PushButton6_Click") << 100
        << QStringLiteral("Index out of bounds")
        << QStringLiteral("Index out of bounds\r\nin Quarrier.Form2.PushButton6_Click at line "
                          "100\r\r") +
               request;
    // Step 0, the value before any step runs, is printed as is.
    QTest::newRow("before the first step")
        << QStringLiteral("Quarrier.Form1.PushButton3_Click") << 0 << QStringLiteral("Overflow")
        << QStringLiteral("Overflow\r\nin Quarrier.Form1.PushButton3_Click at line 0\r\r") +
               request;
    // An empty description still keeps the CRLF after it, so the text starts with it.
    QTest::newRow("four digits, empty description")
        << QStringLiteral("Quarrier.Form1.PushButton1_Click") << 1024 << QString()
        << QStringLiteral("\r\nin Quarrier.Form1.PushButton1_Click at line 1024\r\r") + request;
}

void FailureReportTest::messageText() {
    QFETCH(QString, procedure);
    QFETCH(int, line);
    QFETCH(QString, description);
    QFETCH(QString, expected);

    QCOMPARE(FailureMessage(procedure, line, description), expected);
}

void FailureReportTest::reportBoxStyle() {
    // While the scope lives, ReportFailure's box goes to the scripted platform and is recorded
    // rather than shown.
    ScriptedScope scope;
    ReportFailure(QStringLiteral("Quarrier.Main.SaveListviewProperlySpaced"), 178,
                  QStringLiteral("Path not found"));

    const QList<ScriptedPlatform::Question> boxes = scope.platform().messages();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Application Error"));
    QCOMPARE(boxes.first().icon, MessageIcon::Warning);
    QCOMPARE(boxes.first().buttons, MessageButtons::Ok);
    QCOMPARE(boxes.first().text,
             FailureMessage(QStringLiteral("Quarrier.Main.SaveListviewProperlySpaced"), 178,
                            QStringLiteral("Path not found")));
}

// Each row gives the failing steps, the steps that completed in order and the reported steps in
// order; 108 runs on two passes, so a failing body is reported twice.
void FailureReportTest::goingOnRules_data() {
    QTest::addColumn<QList<int>>("failing");
    QTest::addColumn<QList<int>>("expectedRan");
    QTest::addColumn<QList<int>>("expectedReports");

    QTest::newRow("nothing fails") << QList<int>{} << QList<int>{100, 108, 108} << QList<int>{};
    QTest::newRow("a step fails, the next runs")
        << QList<int>{100} << QList<int>{108, 108} << QList<int>{100};
    QTest::newRow("a failed test runs its group")
        << QList<int>{102} << QList<int>{100, 104, 108, 108} << QList<int>{102};
    QTest::newRow("the group's own failure is reported too")
        << QList<int>{102, 104} << QList<int>{100, 108, 108} << QList<int>{102, 104};
    QTest::newRow("a failed loop head enters the body")
        << QList<int>{106} << QList<int>{100, 108} << QList<int>{106};
    QTest::newRow("a failing body does not end the loop")
        << QList<int>{108} << QList<int>{100} << QList<int>{108, 108};
    QTest::newRow("a failed exit test goes on with the next line")
        << QList<int>{110} << QList<int>{100, 108, 108, 112} << QList<int>{110};
    // With 100, 108, 110 and 112 failing, nothing completes, yet every step still runs: five
    // reports, with 108 once per pass.
    QTest::newRow("several boxes from one procedure")
        << QList<int>{100, 108, 110, 112} << QList<int>{} << QList<int>{100, 108, 108, 110, 112};
}

void FailureReportTest::goingOnRules() {
    QFETCH(QList<int>, failing);
    QFETCH(QList<int>, expectedRan);
    QFETCH(QList<int>, expectedReports);
    ScriptedScope scope;

    QList<int> ran;
    runSampleProcedure(QSet<int>(failing.begin(), failing.end()), ran);

    QCOMPARE(ran, expectedRan);
    QCOMPARE(reportedLines(scope.platform(), SampleName), expectedReports);
    // Counting all boxes, not only those for SampleName, shows that no other box appeared.
    QCOMPARE(scope.platform().messages().size(), expectedReports.size());
    for (const ScriptedPlatform::Question& box : scope.platform().messages()) {
        QCOMPARE(box.title, QStringLiteral("Application Error"));
        // Every throw uses FileNotFound, so each box opens with its text.
        QVERIFY(box.text.startsWith(QStringLiteral("File not found\r\n")));
    }
}

void FailureReportTest::failedStepKeepsItsValue() {
    ScriptedScope scope;
    GuardedProcedure proc(SampleName);
    ListView list;
    list.addColumn(QStringLiteral("Files"));
    list.appendItem(u"first");
    QString path = QStringLiteral("before");

    // currentLine is 0 until a step runs.
    QCOMPARE(proc.currentLine(), 0);
    QVERIFY(proc.step(114, [&] { path = list.itemText(1); }));
    // itemText(2) throws before the assignment, so path keeps the first step's value, step returns
    // false and currentLine stays at 116.
    QVERIFY(!proc.step(116, [&] { path = list.itemText(2); }));

    QCOMPARE(path, QStringLiteral("first"));
    QCOMPARE(proc.currentLine(), 116);
    QCOMPARE(reportedLines(scope.platform(), SampleName), QList<int>{116});
    QVERIFY(scope.platform().messages().first().text.startsWith(
        QStringLiteral("Index out of bounds\r\n")));
}

void FailureReportTest::failureInUnguardedCallee() {
    ScriptedScope scope;
    GuardedProcedure proc(QStringLiteral("Quarrier.Form1.PushButton8_Click"));
    bool nextRan = false;

    // The failure thrown six calls deep is reported with this procedure's step 130, and step 132
    // still runs.
    proc.step(130, [&] { deepInUnguardedCode(5); });
    proc.step(132, [&] { nextRan = true; });

    QVERIFY(nextRan);
    QCOMPARE(scope.platform().messages().size(), 1);
    QCOMPARE(scope.platform().messages().first().text,
             FailureMessage(QStringLiteral("Quarrier.Form1.PushButton8_Click"), 130,
                            QStringLiteral("Index out of bounds")));
}

void FailureReportTest::nestedGuardedProcedures() {
    ScriptedScope scope;
    const QString outerName = QStringLiteral("Quarrier.Form2.PushButton6_Click");
    const QString innerName = QStringLiteral("Quarrier.Main.SaveListviewProperlySpaced");
    QList<int> innerRan;
    bool outerNextRan = false;

    GuardedProcedure outer(outerName);
    // The inner procedure reports its failures under its own name, so the outer step ends
    // normally, returns true and adds no box of its own.
    const bool callCompleted = outer.step(104, [&] {
        GuardedProcedure inner(innerName);
        inner.step(178, [] { throwFailure(FailureText::PermissionDenied); });
        inner.step(180, [] { throwFailure(FailureText::PermissionDenied); });
        inner.step(182, [&] { innerRan << 182; });
    });
    outer.step(106, [&] { outerNextRan = true; });

    QVERIFY(callCompleted);
    QVERIFY(outerNextRan);
    QCOMPARE(innerRan, QList<int>{182});
    QCOMPARE(reportedLines(scope.platform(), innerName), (QList<int>{178, 180}));
    QCOMPARE(reportedLines(scope.platform(), outerName), QList<int>{});
}

// QTEST_MAIN builds the full application object, unlike the GUI-less main of the other test files.
QTEST_MAIN(FailureReportTest)
#include "tst_failurereport.moc"
