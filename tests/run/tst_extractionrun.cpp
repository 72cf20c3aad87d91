#include "engine/search/SearchRequest.h"
#include "engine/system/Failure.h"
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
using textquarry::test::FaultyFiles;
using textquarry::test::RecordingReporter;

using ExtractState::ModeCaptions;

namespace {

// The windows as the run sees them, with hooks to act in the middle of a run.
class FakeView : public textquarry::RunView, public ExtractState::RowSink {
public:
    QStringList files;
    QString word = QStringLiteral("key");
    bool caseMatters = true;
    QString mode = ModeCaptions().at(1);
    QString x = QStringLiteral("1");
    QString y = QStringLiteral("1");

    QStringList rows;
    QStringList events;
    double progressValue = -1;
    QString progressText;
    bool busy = false;
    std::function<void(int)> onFilePath;
    std::function<void(const QString&)> onRow;
    // Asked after every yield, also while the run waits for a file.
    std::function<void()> onYield;
    // The append of this row (counted from 0) runs out of memory, once.
    int outOfMemoryAtRow = -1;

    int fileCount() const override { return int(files.size()); }
    QString filePath(int position) const override {
        if (onFilePath)
            onFilePath(position);
        if (position < 1 || position > files.size())
            throw textquarry::Failure(QStringLiteral("Index out of bounds"));
        return files.at(position - 1);
    }
    QString searchWord() const override { return word; }
    bool matchCase() const override { return caseMatters; }
    QString modeCaption() const override { return mode; }
    QString linesAboveText() const override { return x; }
    QString linesBelowText() const override { return y; }
    ExtractState::RowSink& results() override { return *this; }
    void appendRow(QStringView row, qint64) override {
        if (rows.size() == outOfMemoryAtRow && std::exchange(outOfMemoryAtRow, -1) >= 0)
            throw std::bad_alloc();
        rows << row.toString();
        if (onRow)
            onRow(rows.last());
    }
    void setProgressValue(double percent) override { progressValue = percent; }
    void setProgressText(const QString& text) override { progressText = text; }
    void setBusyPointer(bool on) override { busy = on; }
    bool stopRequested() const override {
        if (onYield)
            onYield();
        return false;
    }
    void showResultsWindow() override { events << QStringLiteral("show results"); }
    void hideMainWindow() override { events << QStringLiteral("hide main"); }
    void showNoFilesMessage() override { events << QStringLiteral("No files added."); }
};

const QByteArray SixLines = "alpha\r\nkey one\r\n\r\nkey two\r\nbeta\r\nkey three";

// Files read through the faults a test sets, in stretches of 500 bytes.
SearchBuffers faultySettings(const std::shared_ptr<FaultyFiles>& files) {
    SearchBuffers settings;
    settings.bufferBytes = 64;
    settings.stretchBytes = 500;
    settings.files = files;
    return settings;
}

// Lines of 20 bytes, each with the word and the file's name.
QByteArray keyLines(const QByteArray& name, int lines) {
    QByteArray text;
    for (int line = 0; line < lines; ++line)
        text += "key " + name.leftJustified(8, '.') +
                QByteArray::number(line).rightJustified(6, '0') + "\r\n";
    return text;
}

} // namespace

class ExtractionRunTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }
    void rowsOfEachMode_data();
    void rowsOfEachMode();
    void emptyListSaysSoAndChangesNothing();
    void noMatchStillShowsResults();
    void missingFileAddsNothingSilently();
    void progressWhileTheThirdOfTenFilesRuns();
    void optionChangedDuringARunAppliesFromTheNextFile();
    void failingFileIsReportedAndTheRunGoesOn();
    void clearedListDuringARunReportsAndFinishes();
    void aFileThatFailsPartWayGivesNoRows_data();
    void aFileThatFailsPartWayGivesNoRows();
    void aFileChangedBeforeTheRunReachesItIsReadAgain();
    void progressNamesTheFileTheRunWaitsFor();
    void memoryRunningOutIsReportedOncePerFile();
    void lineFeedInsideARowStaysInTheRow();

private:
    QString makeFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write test file");
        file.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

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
    QTest::newRow("x=2.5 rounds to even")
        << 0 << QStringLiteral("2.5") << QStringList{a, k1, e, k1, k2, b, e, k2, b, k3, e};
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
    view.mode = ModeCaptions().at(mode);
    if (!x.isEmpty())
        view.x = x;

    textquarry::RunExtraction(view, reporter);

    QCOMPARE(view.rows, rows);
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

    QCOMPARE(view.events, QStringList{QStringLiteral("No files added.")});
    QCOMPARE(view.rows, QStringList{QStringLiteral("earlier row")});
    QCOMPARE(view.progressValue, -1.0);
    QVERIFY(view.progressText.isEmpty());
}

void ExtractionRunTest::noMatchStillShowsResults() {
    RecordingReporter reporter;
    FakeView view;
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
    QCOMPARE(view.rows.size(), 20);
}

void ExtractionRunTest::optionChangedDuringARunAppliesFromTheNextFile() {
    RecordingReporter reporter;
    FakeView view;
    const QString path = makeFile(QStringLiteral("six.txt"), SixLines);
    view.files = {path, path};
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
    view.onFilePath = [&](int position) {
        view.x = position == 1 ? QStringLiteral("many") : QStringLiteral("0");
    };
    textquarry::RunExtraction(view, reporter);
    QCOMPARE(reporter.lines(), QList<int>{166});
    QCOMPARE(reporter.reports.first().description, QStringLiteral("Type mismatch"));
    QCOMPARE(view.rows, (QStringList{QStringLiteral("key b"), QString()}));
}

void ExtractionRunTest::clearedListDuringARunReportsAndFinishes() {
    RecordingReporter reporter;
    FakeView view;
    const QString path = makeFile(QStringLiteral("k.txt"), "key\r\n");
    view.files = {path, path, path};
    view.onRow = [&](const QString&) { view.files.clear(); };
    textquarry::RunExtraction(view, reporter);
    // Files 2 and 3 are gone: their progress and path steps fail.
    QCOMPARE(reporter.lines(), (QList<int>{108, 114, 108, 114}));
    QCOMPARE(view.rows, (QStringList{QStringLiteral("key"), QString()}));
    QCOMPARE(view.events,
             (QStringList{QStringLiteral("show results"), QStringLiteral("hide main")}));
}

void ExtractionRunTest::aFileThatFailsPartWayGivesNoRows_data() {
    QTest::addColumn<bool>("readFails"); // else the file comes up short
    QTest::newRow("a read fails") << true;
    QTest::newRow("the file comes up short") << false;
}

// The middle file fails in its fifth stretch of eight: it gives no row and
// one report, and the files after it give exactly their own rows.
void ExtractionRunTest::aFileThatFailsPartWayGivesNoRows() {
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
void ExtractionRunTest::aFileChangedBeforeTheRunReachesItIsReadAgain() {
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
void ExtractionRunTest::progressNamesTheFileTheRunWaitsFor() {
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
    view.onYield = [&] {
        if (!files->waitingToOpen(view.files.at(2)))
            return;
        const bool atThird =
            view.progressText == QStringLiteral("Please wait.. Processing file 3 of 5");
        if (atThird || running.elapsed() > 5000) {
            progressWhileHeld = view.progressText;
            rowsWhileHeld = view.rows;
            files->release();
        }
    };

    textquarry::RunExtraction(view, reporter, faultySettings(files));

    QCOMPARE(progressWhileHeld, QStringLiteral("Please wait.. Processing file 3 of 5"));
    QCOMPARE(rowsWhileHeld,
             (QStringList{QStringLiteral("key 1"), QString(), QStringLiteral("key 2"), QString()}));
    QCOMPARE(view.rows.size(), 10);
}

void ExtractionRunTest::memoryRunningOutIsReportedOncePerFile() {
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

void ExtractionRunTest::lineFeedInsideARowStaysInTheRow() {
    RecordingReporter reporter;
    FakeView view;
    view.files = {makeFile(QStringLiteral("lf.txt"), "a\nkey\nb\r\nc")};
    textquarry::RunExtraction(view, reporter);
    QCOMPARE(view.rows, (QStringList{QStringLiteral("a\nkey\nb"), QString()}));
}

QTEST_GUILESS_MAIN(ExtractionRunTest)
#include "tst_extractionrun.moc"
