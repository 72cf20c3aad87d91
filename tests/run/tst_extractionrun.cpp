/*
 * Drives RunExtraction against a FakeView and a RecordingReporter, using test files written into
 * one temporary directory, and checks the rows, view events, progress fields and reports the run
 * leaves behind. Each test fills view.files and the options, may hook onFilePath or onRow to
 * change the view mid-run, calls RunExtraction once and then compares state. The hooks run inside
 * that call, so what they change shows which options the run reads per file and when it reads
 * them.
 */
#include "RunTesting.h"
#include "run/ExtractionRun.h"
#include "services/GuardedProcedure.h"
#include "support/FaultyFiles.h"
#include "support/RecordingReporter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <functional>
#include <new>
#include <utility>

using namespace textquarry;
using namespace textquarry::test;
class ExtractionRunTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The QTemporaryDir is a member built once with the test object, so every test writes into the
    // same directory; init only checks that it was created.
    void init() { QVERIFY(m_dir.isValid()); }
    void rowsOfEachMode_data();
    void rowsOfEachMode();
    void emptyListSaysSoAndChangesNothing();
    void noMatchStillShowsResults();
    void missingFileAddsNothingSilently();
    void progressWhileTheThirdOfTenFilesRuns();
    void optionChangedDuringARunAppliesFromTheNextFile();
    void failingFileIsReportedAndTheRunGoesOn();
    void lineFeedInsideARowStaysInTheRow();

private:
    // Writes the bytes under name in the shared temporary directory and returns the path that is
    // handed to the run.
    QString makeFile(const QString& name, const QByteArray& bytes) {
        return writeTestFile(m_dir, name, bytes);
    }
    QTemporaryDir m_dir;
};

// mode is an index into ModeCaptions(), and x stays unset when empty so the view keeps its own
// value. Each block of picked lines ends with an empty string: entire-line mode finds three blocks
// of one line, giving six entries.
void ExtractionRunTest::rowsOfEachMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QStringList>("rows");
    const QString e;
    const QString a = QStringLiteral("alpha"), k1 = QStringLiteral("key one"),
                  k2 = QStringLiteral("key two"), b = QStringLiteral("beta"),
                  k3 = QStringLiteral("key three");
    QTest::newRow("entire line") << 1 << QString() << QStringList{k1, e, k2, e, k3, e};
    QTest::newRow("1 line above") << 2 << QString() << QStringList{a, k1, e, k2, e, b, k3, e};
    QTest::newRow("x=2 y=1") << 0 << QStringLiteral("2")
                             << QStringList{a, k1, e, k1, k2, b, e, k2, b, k3, e};
    // "2.5" must give exactly the rows of "2", the rounding the row's name states.
    QTest::newRow("x=2.5 rounds to even")
        << 0 << QStringLiteral("2.5") << QStringList{a, k1, e, k1, k2, b, e, k2, b, k3, e};
    // In the 1st-line-below mode only one block holds a line, so blocks with nothing to add leave
    // no empty separator either.
    QTest::newRow("1st line below: empty blocks add nothing")
        << 10 << QString() << QStringList{b, e};
    QTest::newRow("2nd line below") << 11 << QString() << QStringList{k2, e, k3, e};
}

void ExtractionRunTest::rowsOfEachMode() {
    QFETCH(int, mode);
    QFETCH(QString, x);
    QFETCH(QStringList, rows);
    RecordingReporter reporter;
    FakeView view;
    view.files = {makeFile(QStringLiteral("six.txt"), SixLines)};
    // The view takes the caption text, not its index.
    view.mode = ModeCaptions().at(mode);
    if (!x.isEmpty())
        view.x = x;

    textquarry::RunExtraction(view, reporter);

    QCOMPARE(view.rows, rows);
    // A finished run shows the results before hiding main, resets the progress to "Progress Bar"
    // and 0, and clears busy.
    QCOMPARE(view.events,
             (QStringList{QStringLiteral("show results"), QStringLiteral("hide main")}));
    QCOMPARE(view.progressText, QStringLiteral("Progress Bar"));
    QCOMPARE(view.progressValue, 0.0);
    QVERIFY(!view.busy);
    QVERIFY(reporter.reports.isEmpty());
}

void ExtractionRunTest::emptyListSaysSoAndChangesNothing() {
    RecordingReporter reporter;
    FakeView view;
    view.rows = {QStringLiteral("earlier row")};

    textquarry::RunExtraction(view, reporter);

    // With no files the run only raises the message; the progress stays at -1.0 with empty text,
    // unlike a finished run, which resets it.
    QCOMPARE(view.events, QStringList{QStringLiteral("No files added.")});
    QCOMPARE(view.rows, QStringList{QStringLiteral("earlier row")});
    QCOMPARE(view.progressValue, -1.0);
    QVERIFY(view.progressText.isEmpty());
}

void ExtractionRunTest::noMatchStillShowsResults() {
    RecordingReporter reporter;
    FakeView view;
    // A file without a match still ends like a finished run, and rows from before the run are
    // kept, not cleared.
    view.files = {makeFile(QStringLiteral("none.txt"), "nothing here\r\n")};
    view.rows = {QStringLiteral("kept")};
    textquarry::RunExtraction(view, reporter);
    QCOMPARE(view.rows, QStringList{QStringLiteral("kept")});
    QCOMPARE(view.events,
             (QStringList{QStringLiteral("show results"), QStringLiteral("hide main")}));
}

void ExtractionRunTest::missingFileAddsNothingSilently() {
    RecordingReporter reporter;
    FakeView view;
    // The first path is never created; the run skips it without a report and still reads the
    // second file.
    view.files = {m_dir.filePath(QStringLiteral("gone.txt")),
                  makeFile(QStringLiteral("one.txt"), "key\r\n")};
    textquarry::RunExtraction(view, reporter);
    QCOMPARE(view.rows, (QStringList{QStringLiteral("key"), QString()}));
    QVERIFY(reporter.reports.isEmpty());
}

void ExtractionRunTest::progressWhileTheThirdOfTenFilesRuns() {
    RecordingReporter reporter;
    FakeView view;
    for (int i = 0; i < 10; ++i)
        view.files << makeFile(QStringLiteral("f%1.txt").arg(i), "key\r\n");
    QString textAtThird;
    double valueAtThird = 0;
    bool busyAtThird = false;
    // onFilePath gets each file's 1-based position; at 3 of 10 the value is 3 / 10 * 100 = 30.0,
    // and busy is set.
    view.onFilePath = [&](int position) {
        if (position == 3) {
            textAtThird = view.progressText;
            valueAtThird = view.progressValue;
            busyAtThird = view.busy;
        }
    };
    textquarry::RunExtraction(view, reporter);
    QCOMPARE(textAtThird, QStringLiteral("Please wait.. Processing file 3 of 10"));
    QCOMPARE(valueAtThird, 30.0);
    QVERIFY(busyAtThird);
    // Each file gives "key" plus the empty end of its block, so ten files give twenty entries.
    QCOMPARE(view.rows.size(), 20);
}

void ExtractionRunTest::optionChangedDuringARunAppliesFromTheNextFile() {
    RecordingReporter reporter;
    FakeView view;
    const QString path = makeFile(QStringLiteral("six.txt"), SixLines);
    view.files = {path, path};
    // The hook fires at the first row, yet the rest of the first file keeps entire-line mode; only
    // the second file uses line-below with word "alpha", giving "key one".
    view.onRow = [&](const QString&) {
        view.mode = ModeCaptions().at(10); // 1st line below
        view.word = QStringLiteral("alpha");
    };
    textquarry::RunExtraction(view, reporter);
    QCOMPARE(view.rows,
             (QStringList{QStringLiteral("key one"), QString(), QStringLiteral("key two"),
                          QString(), QStringLiteral("key three"), QString(),
                          QStringLiteral("key one"), QString()}));
}

void ExtractionRunTest::failingFileIsReportedAndTheRunGoesOn() {
    RecordingReporter reporter;
    FakeView view;
    view.files = {makeFile(QStringLiteral("a.txt"), "key a\r\n"),
                  makeFile(QStringLiteral("b.txt"), "key b\r\n")};
    view.mode = ModeCaptions().at(0);
    // At position 1 x is not a number, so the first file fails with one "Type mismatch" report at
    // step 166; at position 2 x is "0" and the second file still yields its row.
    view.onFilePath = [&](int position) {
        view.x = position == 1 ? QStringLiteral("many") : QStringLiteral("0");
    };
    textquarry::RunExtraction(view, reporter);
    QCOMPARE(reporter.lines(), QList<int>{166});
    QCOMPARE(reporter.reports.first().description, QStringLiteral("Type mismatch"));
    QCOMPARE(view.rows, (QStringList{QStringLiteral("key b"), QString()}));
}

void ExtractionRunTest::lineFeedInsideARowStaysInTheRow() {
    RecordingReporter reporter;
    FakeView view;
    // Rows split on CRLF only, so the bare line feeds stay inside "a\nkey\nb", and the trailing
    // "c" holds no key and adds nothing.
    view.files = {makeFile(QStringLiteral("lf.txt"), "a\nkey\nb\r\nc")};
    textquarry::RunExtraction(view, reporter);
    QCOMPARE(view.rows, (QStringList{QStringLiteral("a\nkey\nb"), QString()}));
}

QTEST_GUILESS_MAIN(ExtractionRunTest)
#include "tst_extractionrun.moc"
