// A file that fails part way through, as the tool's printing, labelled
// printing and results file take it: nothing of the file after its failure
// goes out, no row of it stays in the results file, the later files are
// whole and numbered as their own, and the failure is named once. An output
// that refuses the rows is named once and ends the tool.
#include "cli/CliOptions.h"
#include "cli/CliRun.h"
#include "support/FaultyFiles.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace textquarry;
using textquarry::test::FaultyFiles;

namespace {

// 500,000 lines of 20 bytes (10 MB, in several stretches), every 500th with
// the word; each line holds its own number.
QByteArray largeDocument() {
    QByteArray text;
    text.reserve(10'000'000);
    for (int line = 0; line < 500'000; ++line)
        text += (line % 500 == 0 ? "key " : "... ") +
                QByteArray::number(line).rightJustified(7, '0') + " .......\r\n";
    return text;
}
constexpr qint64 LineBytes = 20;
constexpr qint64 FaultOffset = qint64(6'000'000);

struct Run {
    int exitCode = -1;
    QByteArray out;
    QStringList errors;
};

Run runTool(cli::CliOptions options, const QStringList& paths,
            const std::shared_ptr<FileOpener>& files = {}) {
    options.word = QStringLiteral("key");
    options.paths = paths;
    Run run;
    QBuffer out(&run.out);
    out.open(QIODevice::WriteOnly);
    run.exitCode = cli::RunCommandLine(
        options, {out, [&](const QString& message) { run.errors << message; }}, files);
    return run;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An output that refuses every write.
class RefusingDevice final : public QIODevice {
public:
    RefusingDevice() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    int writes = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override {
        ++writes;
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
};

} // namespace

class TestCliFailedFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void aFileFailingPartWay_data();
    void aFileFailingPartWay();
    void refusedOutputIsNamedOnce();

private:
    QTemporaryDir m_dir;
    QString m_first, m_failing, m_last;
};

void TestCliFailedFiles::initTestCase() {
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    };
    m_first = write(QStringLiteral("first.txt"), "key first\r\nplain\r\nkey again\r\n");
    m_failing = write(QStringLiteral("failing.txt"), largeDocument());
    m_last = write(QStringLiteral("last.txt"), "plain\r\nkey last\r\n");
}

void TestCliFailedFiles::aFileFailingPartWay_data() {
    QTest::addColumn<QString>("how"); // "print", "-n", "--json" or "-o"
    QTest::newRow("printed") << QStringLiteral("print");
    QTest::newRow("printed with line numbers") << QStringLiteral("-n");
    QTest::newRow("printed as JSON") << QStringLiteral("--json");
    QTest::newRow("results file") << QStringLiteral("-o");
}

void TestCliFailedFiles::aFileFailingPartWay() {
    QFETCH(QString, how);
    cli::CliOptions options;
    options.modeIndex = 1;
    options.withLineNumber = how == QLatin1String("-n");
    options.json = how == QLatin1String("--json");
    const QString output = m_dir.filePath(QStringLiteral("results.txt"));
    const QString expectedOutput = m_dir.filePath(QStringLiteral("expected.txt"));
    auto files = std::make_shared<FaultyFiles>();
    files->failReads(m_failing, FaultOffset);

    if (how == QLatin1String("-o"))
        options.outputPath = output;
    const Run run = runTool(options, {m_first, m_failing, m_last}, files);

    QCOMPARE(run.exitCode, int(cli::ExitTrouble));
    QCOMPARE(run.errors, QStringList{m_failing + QStringLiteral(": Input/output error")});
    if (how == QLatin1String("-o")) {
        // The file as if the failed file had not been there.
        options.outputPath = expectedOutput;
        QCOMPARE(runTool(options, {m_first, m_last}).exitCode, int(cli::ExitRowsFound));
        QCOMPARE(readAll(output), readAll(expectedOutput));
        return;
    }
    // The first and last files whole; between them at most the failed file's
    // rows from before the failure, as they print when it reads whole.
    const QByteArray first = runTool(options, {m_first}).out;
    const QByteArray last = runTool(options, {m_last}).out;
    const QByteArray whole = runTool(options, {m_failing}).out;
    QVERIFY(run.out.startsWith(first));
    QVERIFY(run.out.endsWith(last));
    const QByteArray middle =
        run.out.sliced(first.size(), run.out.size() - first.size() - last.size());
    QVERIFY(whole.startsWith(middle));
    QVERIFY(middle.isEmpty() || middle.endsWith('\n'));
    const qint64 faultLine = FaultOffset / LineBytes;
    QVERIFY(!middle.contains("key " + QByteArray::number(faultLine).rightJustified(7, '0')));
    qint64 lastPrinted = -1;
    for (const QByteArray& row : middle.split('\n')) {
        const qsizetype at = row.indexOf("key ");
        if (at >= 0)
            lastPrinted = row.mid(at + 4, 7).toLongLong();
    }
    QVERIFY(lastPrinted < faultLine);
}

void TestCliFailedFiles::refusedOutputIsNamedOnce() {
    cli::CliOptions options;
    options.modeIndex = 1;
    options.word = QStringLiteral("key");
    options.paths = {m_failing, m_dir.path()};
    RefusingDevice out;
    QStringList errors;
    const int exitCode =
        cli::RunCommandLine(options, {out, [&](const QString& message) { errors << message; }});
    QCOMPARE(exitCode, int(cli::ExitTrouble));
    QCOMPARE(errors, QStringList{QStringLiteral("cannot write the rows: No space left on device")});
    QCOMPARE(out.writes, 1);
}

QTEST_GUILESS_MAIN(TestCliFailedFiles)
#include "tst_cli_failed_files.moc"
