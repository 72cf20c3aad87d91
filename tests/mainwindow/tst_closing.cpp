// Closing a window in the middle of long work ends it at the next yield:
// nothing more is done, no report is shown, and the old results file stays.
// Escape stops a run the same way, but the run then ends as a finished one.
#include "MainWindowTesting.h"
#include "mainwindow/Form1.h"
#include "results/Form2.h"
#include "results/ResultsWindowLink.h"
#include "services/ListView.h"
#include "services/YieldPoint.h"
#include "support/TreeBuilder.h"
#include "support/WindowInternals.h"

#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace textquarry;
using textquarry::test::ScriptedScope;
using textquarry::test::TreeBuilder;

namespace {

enum class Work { Run, FolderWalk, Save };

constexpr int Files = 300;

} // namespace

Q_DECLARE_METATYPE(Work)

class TestClosing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() {
        textquarry::test::YieldControl::setEveryCall(false);
        textquarry::test::YieldControl::cancelProgramEnd();
    }
    void closingStopsLongWork_data();
    void closingStopsLongWork();
    void escapeStopsARun();
};

void TestClosing::closingStopsLongWork_data() {
    QTest::addColumn<Work>("work");
    QTest::newRow("Start Extracting over many files") << Work::Run;
    QTest::newRow("adding a folder of many folders") << Work::FolderWalk;
    QTest::newRow("saving many rows") << Work::Save;
}

void TestClosing::closingStopsLongWork() {
    QFETCH(Work, work);
    ScriptedScope scope;
    QTemporaryDir dir;
    TreeBuilder tree(dir.path());
    for (int index = 0; index < Files; ++index)
        tree.file(QStringLiteral("f%1/file%1.txt").arg(index), "Zorvan here\r\n");
    Form1 form;
    ResultsWindowLink results(&form);
    form.setResultsWindow(&results);
    form.Form_Load();
    form.show();
    const QString saved = dir.filePath(QStringLiteral("results.txt"));
    QVERIFY(QFile(saved).open(QIODevice::WriteOnly));
    QWidget* closing = &form;

    switch (work) {
    case Work::Run:
        for (int index = 0; index < Files; ++index)
            form.ListView1->appendItem(tree.native(QStringLiteral("f%1/file%1.txt").arg(index)));
        break;
    case Work::FolderWalk:
        scope.platform().answerInput(QStringLiteral("*"));
        scope.platform().answerFolder(dir.path());
        break;
    case Work::Save:
        for (int row = 0; row < 200000; ++row)
            results.resultRows().appendRow(u"a row of the results", 0);
        results.window().ListView1->setAllChecked(true);
        scope.platform().answerSaveFile(saved);
        scope.platform().answerMessage(MessageAnswer::Yes); // overwrite
        closing = &results.window();
        break;
    }

    // The window is closed at the first moment the work lets events run.
    textquarry::test::YieldControl::setEveryCall(true);
    QTimer::singleShot(0, closing, [closing] { closing->close(); });
    switch (work) {
    case Work::Run:
        form.PushButton3->click();
        QVERIFY(results.window().ListView1->itemCount() < 2 * Files);
        QVERIFY(!results.window().isVisible());
        break;
    case Work::FolderWalk:
        form.PushButton1->click();
        QVERIFY(form.ListView1->itemCount() < Files);
        break;
    case Work::Save:
        results.window().PushButton6->click();
        QCOMPARE(QFile(saved).size(), 0); // the old (empty) file stays
        break;
    }
    QVERIFY(programEnding());
    // No report, no "Done.": the program simply ends.
    QVERIFY(test::failureLines(scope.platform()).isEmpty());
    QVERIFY(!test::plainMessages(scope.platform()).contains(QStringLiteral("Done.")));
}

void TestClosing::escapeStopsARun() {
    ScriptedScope scope;
    QTemporaryDir dir;
    TreeBuilder tree(dir.path());
    Form1 form;
    ResultsWindowLink results(&form);
    form.setResultsWindow(&results);
    form.Form_Load();
    form.show();
    for (int index = 0; index < Files; ++index) {
        tree.file(QStringLiteral("file%1.txt").arg(index), "Zorvan here\r\n");
        form.ListView1->appendItem(tree.native(QStringLiteral("file%1.txt").arg(index)));
    }

    // Escape at the first moment the run lets events run.
    textquarry::test::YieldControl::setEveryCall(true);
    QTimer::singleShot(0, &form, [&form] { QTest::keyClick(&form, Qt::Key_Escape); });
    form.PushButton3->click();

    const int rows = results.window().ListView1->itemCount();
    QVERIFY2(rows < 2 * Files, qPrintable(QString::number(rows)));
    // The run ended as a finished run ends: results shown, progress reset.
    QVERIFY(results.window().isVisible());
    QVERIFY(form.isHidden());
    QCOMPARE(form.ProgressBar1->format(), QStringLiteral("Progress Bar"));
    QVERIFY(!programEnding());
    QVERIFY(test::failureLines(scope.platform()).isEmpty());
    // A later run is not stopped by it.
    results.window().PushButton8->click();
    textquarry::test::YieldControl::setEveryCall(false);
    form.PushButton3->click();
    QCOMPARE(results.window().ListView1->itemCount(), 2 * Files);
}

QTEST_MAIN(TestClosing)
#include "tst_closing.moc"
