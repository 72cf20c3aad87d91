// A run whose files fail, change or wait under it, and whose list is
// cleared under it: each file's rows are its own, each fault is reported
// once, and the run ends as a finished run.
#include "RunTesting.h"
#include "run/ExtractionRun.h"
#include "support/FaultyFiles.h"
#include "support/RecordingReporter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace textquarry;
using namespace textquarry::test;

class RunUnderChangesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }
    void clearedListDuringARunReportsAndFinishes_data();
    void clearedListDuringARunReportsAndFinishes();
    void aFileThatFailsPartWayGivesNoRows_data();
    void aFileThatFailsPartWayGivesNoRows();
    void aFileChangedBeforeTheRunReachesItIsReadAgain();
    void progressNamesTheFileTheRunWaitsFor();
    void memoryRunningOutIsReportedOncePerFile();
    void stopWhileWaitingForAFileEndsTheRun();

private:
    QString makeFile(const QString& name, const QByteArray& bytes) {
        return writeTestFile(m_dir, name, bytes);
    }
    QTemporaryDir m_dir;
};

void RunUnderChangesTest::clearedListDuringARunReportsAndFinishes_data() {
    QTest::addColumn<int>("kept"); // files left in the list at the first row
    QTest::addColumn<int>("reported");
    // An empty list fails the progress step first, a shorter one the path.
    QTest::newRow("Clear List") << 0 << 108;
    QTest::newRow("the list cut to one file") << 1 << 114;
}

void RunUnderChangesTest::clearedListDuringARunReportsAndFinishes() {
    QFETCH(int, kept);
    QFETCH(int, reported);
    RecordingReporter reporter;
    FakeView view;
    const QString path = makeFile(QStringLiteral("k.txt"), "key\r\n");
    view.files = {path, path, path, path};
    view.onRow = [&](const QString&) { view.files = view.files.mid(0, kept); };
    textquarry::RunExtraction(view, reporter);
    // The files gone fail once, and the run ends as a finished run.
    QCOMPARE(reporter.lines(), QList<int>{reported});
    QCOMPARE(view.rows, (QStringList{QStringLiteral("key"), QString()}));
    QCOMPARE(view.events,
             (QStringList{QStringLiteral("show results"), QStringLiteral("hide main")}));
    QCOMPARE(view.progressText, QStringLiteral("Progress Bar"));
}

void RunUnderChangesTest::aFileThatFailsPartWayGivesNoRows_data() {
    QTest::addColumn<bool>("readFails"); // else the file comes up short
    QTest::newRow("a read fails") << true;
    QTest::newRow("the file comes up short") << false;
}

// The middle file fails in its fifth stretch of eight: it gives no row and
// one report, and the files after it give exactly their own rows.

// The middle file fails in its fifth stretch of eight: it gives no row and
// one report, and the files after it give exactly their own rows.
void RunUnderChangesTest::aFileThatFailsPartWayGivesNoRows() {
    QFETCH(bool, readFails);
    RecordingReporter reporter;
    FakeView view;
    view.mode = ModeCaptions().at(1);
    view.files = {makeFile(QStringLiteral("a.txt"), keyLines("a", 3)),
                  makeFile(QStringLiteral("b.txt"), keyLines("b", 200)),
                  makeFile(QStringLiteral("c.txt"), keyLines("c", 3))};
    auto files = std::make_shared<FaultyFiles>();
    if (readFails)
        files->failReads(view.files.at(1), 2200);
    else
        files->cutShort(view.files.at(1), 2200);

    textquarry::RunExtraction(view, reporter, faultySettings(files));

    QCOMPARE(reporter.lines(), QList<int>{120});
    QCOMPARE(reporter.reports.first().description,
             (readFails ? QStringLiteral("Input/output error: ")
                        : QStringLiteral("Changed while it was read: ")) +
                 view.files.at(1));
    QStringList expected;
    for (const QByteArray& name : {QByteArray("a"), QByteArray("c")})
        for (const QByteArray& line : keyLines(name, 3).split('\n'))
            if (!line.isEmpty())
                expected << QString::fromLatin1(line.chopped(1)) << QString();
    QCOMPARE(view.rows, expected);
}

// While the report of file 2 is shown, file 8 is edited and file 9 deleted,
// after both were read ahead: the run shows what they hold when it gets
// there.

// While the report of file 2 is shown, file 8 is edited and file 9 deleted,
// after both were read ahead: the run shows what they hold when it gets
// there.
void RunUnderChangesTest::aFileChangedBeforeTheRunReachesItIsReadAgain() {
    RecordingReporter reporter;
    FakeView view;
    view.mode = ModeCaptions().at(1);
    for (int file = 1; file <= 10; ++file)
        view.files << makeFile(QStringLiteral("%1.txt").arg(file),
                               "key " + QByteArray::number(file) + "\r\n");
    auto files = std::make_shared<FaultyFiles>();
    files->failReads(view.files.at(1), 0);
    std::atomic<bool> nineRead = false;
    files->atOffset(view.files.at(8), 0, [&] { nineRead = true; });
    bool changed = false;
    reporter.onReport = [&](const test::Report&) {
        QElapsedTimer waited;
        waited.start();
        while (!nineRead && waited.elapsed() < 5000)
            QThread::msleep(1);
        QThread::msleep(20); // file 9 is read through by now
        makeFile(QStringLiteral("8.txt"), "key eight, edited\r\n");
        changed = nineRead && QFile::remove(view.files.at(8));
    };

    textquarry::RunExtraction(view, reporter, faultySettings(files));

    QVERIFY(changed);
    QCOMPARE(reporter.lines(), QList<int>{120});
    QVERIFY(view.rows.contains(QStringLiteral("key eight, edited")));
    QVERIFY(!view.rows.contains(QStringLiteral("key 8")));
    QVERIFY(!view.rows.contains(QStringLiteral("key 9")));
    QVERIFY(view.rows.contains(QStringLiteral("key 10")));
}

// File 3 cannot be opened yet (a pipe without a writer, say): the files
// before it are done, and the progress names file 3 while the run waits.

// File 3 cannot be opened yet (a pipe without a writer, say): the files
// before it are done, and the progress names file 3 while the run waits.
void RunUnderChangesTest::progressNamesTheFileTheRunWaitsFor() {
    RecordingReporter reporter;
    FakeView view;
    view.mode = ModeCaptions().at(1);
    for (int file = 1; file <= 5; ++file)
        view.files << makeFile(QStringLiteral("%1.txt").arg(file),
                               "key " + QByteArray::number(file) + "\r\n");
    auto files = std::make_shared<FaultyFiles>();
    files->holdOpen(view.files.at(2));
    QString progressWhileHeld;
    QStringList rowsWhileHeld;
    QElapsedTimer running;
    running.start();
    // The run waits by running events; a timer's look at it is one of them.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!files->waitingToOpen(view.files.at(2)))
            return;
        const bool atThird =
            view.progressText == QStringLiteral("Please wait.. Processing file 3 of 5");
        if (atThird || running.elapsed() > 5000) {
            progressWhileHeld = view.progressText;
            rowsWhileHeld = view.rows;
            files->release();
            look.stop();
        }
    });
    look.start(1);

    textquarry::RunExtraction(view, reporter, faultySettings(files));

    QCOMPARE(progressWhileHeld, QStringLiteral("Please wait.. Processing file 3 of 5"));
    QCOMPARE(rowsWhileHeld,
             (QStringList{QStringLiteral("key 1"), QString(), QStringLiteral("key 2"), QString()}));
    QCOMPARE(view.rows.size(), 10);
}

void RunUnderChangesTest::memoryRunningOutIsReportedOncePerFile() {
    RecordingReporter reporter;
    FakeView view;
    view.files = {makeFile(QStringLiteral("a.txt"), "key 1\r\nkey 2\r\nkey 3\r\n"),
                  makeFile(QStringLiteral("b.txt"), "key b\r\n")};
    view.outOfMemoryAtRow = 2;
    textquarry::RunExtraction(view, reporter);
    QCOMPARE(reporter.lines(), QList<int>{180});
    QCOMPARE(reporter.reports.first().description, QStringLiteral("Out of memory"));
    QCOMPARE(view.rows,
             (QStringList{QStringLiteral("key 1"), QString(), QStringLiteral("key b"), QString()}));
}

// A file that never opens (a pipe without a writer): the run waits by
// running events, and a Stop among them ends it as a finished run.
void RunUnderChangesTest::stopWhileWaitingForAFileEndsTheRun() {
    RecordingReporter reporter;
    FakeView view;
    for (int file = 1; file <= 3; ++file)
        view.files << makeFile(QStringLiteral("%1.txt").arg(file),
                               "key " + QByteArray::number(file) + "\r\n");
    auto files = std::make_shared<FaultyFiles>();
    files->holdOpen(view.files.at(1));
    QTimer::singleShot(20, [&] { view.stop = true; });

    textquarry::RunExtraction(view, reporter, faultySettings(files));
    files->release();

    QVERIFY(reporter.reports.isEmpty());
    QCOMPARE(view.rows, (QStringList{QStringLiteral("key 1"), QString()}));
    QCOMPARE(view.events,
             (QStringList{QStringLiteral("show results"), QStringLiteral("hide main")}));
}

QTEST_GUILESS_MAIN(RunUnderChangesTest)
#include "tst_run_under_changes.moc"
