#include "SixLineDocument.h"
#include "ToolRunner.h"
#include "engine/search/SearchRequest.h"
#include "support/DocumentBytes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace textquarry;

using textquarry::test::Blocks;
using textquarry::test::rowsOf;
using textquarry::test::runTool;
using textquarry::test::SixLineDocument;
using textquarry::test::ToolResult;
using textquarry::test::writeFile;

class TestCliTool : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void rowsOfTheSixLineDocument_data();
    void rowsOfTheSixLineDocument();
    void nullEndsRowsThatHoldLineFeeds();
    void utf16DocumentPrintsUtf8();
    void pathsAfterDoubleDash();
    void badUsage_data();
    void badUsage();
    void missingFilesAreNamed();
    void unreadableFileIsNamedAndTheRestGoesOn();
    void foldersAreWalkedLevelByLevel_data();
    void foldersAreWalkedLevelByLevel();
    void listModes();
    void outputWritesThePaddedResultsFile();
    void outputIntoMissingFolderFails();

private:
    // One folder serves the whole test object, so files written by earlier tests stay next to
    // six.txt.
    QTemporaryDir m_dir;
    QString m_sixLines;
};

void TestCliTool::init() {
    QVERIFY(m_dir.isValid());
    // init runs before every test function and every data row, so each starts from the same six
    // lines.
    m_sixLines = writeFile(m_dir, QStringLiteral("six.txt"), SixLineDocument);
}

void TestCliTool::rowsOfTheSixLineDocument_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<Blocks>("blocks");

    // This helper turns C strings into a QStringList to keep the table rows short.
    const auto options = [](std::initializer_list<const char*> words) {
        QStringList list;
        for (const char* word : words)
            list << QString::fromLatin1(word);
        return list;
    };
    QTest::newRow("default mode 1, entire line")
        << options({"-w", "key", "-c"}) << Blocks{{1}, {3}, {5}};
    QTest::newRow("mode 2, one line above")
        << options({"-w", "key", "-c", "-m", "2"}) << Blocks{{0, 1}, {3}, {4, 5}};
    QTest::newRow("mode 3, two lines above")
        << options({"--word=key", "--match-case", "--mode=3"}) << Blocks{{0, 1}, {1, 3}, {3, 4, 5}};
    QTest::newRow("mode 8, three above and one below")
        << options({"-w", "key", "-c", "-m", "8"}) << Blocks{{0, 1}, {0, 1, 3, 4}, {3, 4, 5}};
    QTest::newRow("mode 10, first line below: empty blocks add nothing")
        << options({"-w", "key", "-c", "-m", "10"}) << Blocks{{}, {4}, {}};
    QTest::newRow("mode 11, second line below")
        << options({"-w", "key", "-c", "-m", "11"}) << Blocks{{3}, {5}, {}};
    QTest::newRow("mode 0, x 2, y 1")
        << options({"-w", "key", "-c", "-m", "0", "-x", "2", "-y", "1"})
        << Blocks{{0, 1}, {1, 3, 4}, {3, 4, 5}};
    QTest::newRow("mode 0, negative x acts as none")
        << options({"-w", "key", "-m", "0", "-x", "-5", "-y", "0"}) << Blocks{{1}, {3}, {5}};
    // 2.5 is rounded half to even, which gives the same blocks as x 2 with no lines below.
    QTest::newRow("mode 0, x 2.5 rounds to the even 2")
        << options({"-w", "key", "-m", "0", "--above", "2.5", "--below", "0"})
        << Blocks{{0, 1}, {1, 3}, {3, 4, 5}};
    QTest::newRow("case ignored: KEY finds key") << options({"-w", "KEY"}) << Blocks{{1}, {3}, {5}};
    QTest::newRow("empty word matches every non-empty line")
        << options({"-w", "", "-m", "1"}) << Blocks{{0}, {1}, {3}, {4}, {5}};
    QTest::newRow("word only in the middle of a line")
        << options({"-w", "ey t", "-m", "2"}) << Blocks{{3}, {4, 5}};
}

void TestCliTool::rowsOfTheSixLineDocument() {
    QFETCH(QStringList, options);
    QFETCH(Blocks, blocks);

    // operator<< appends the path to the fetched list, so the file comes after every option.
    const ToolResult result = runTool(options << m_sixLines);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.out, rowsOf(blocks));
    QCOMPARE(result.exitCode, 0);
}

void TestCliTool::nullEndsRowsThatHoldLineFeeds() {
    // Line-feed line ends are no line breaks: the whole text is one line.
    const QString path = writeFile(m_dir, QStringLiteral("lf.txt"), "first key\nsecond\n");
    const ToolResult result =
        runTool({QStringLiteral("--null"), QStringLiteral("-w"), QStringLiteral("key"), path});
    // The 17 bytes of text stay one row. Then come the NUL that ends it and the NUL of the empty
    // separator row, 19 bytes in all.
    QCOMPARE(result.out, QByteArray("first key\nsecond\n\0\0", 19));
    QCOMPARE(result.exitCode, 0);

    // -m2, with its value attached, acts like -m 2.
    const ToolResult sixLines = runTool({QStringLiteral("--null"), QStringLiteral("-w"),
                                         QStringLiteral("key"), QStringLiteral("-m2"), m_sixLines});
    QCOMPARE(sixLines.out, rowsOf({{0, 1}, {3}, {4, 5}}, '\0'));
}

void TestCliTool::utf16DocumentPrintsUtf8() {
    const QString text = QString::fromUtf8("\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87 one\r\n"
                                           "zwei \xE2\x82\xAC\r\n\xF0\x9F\x98\x80 three");
    const QString path =
        writeFile(m_dir, QStringLiteral("utf16.txt"), textquarry::test::markedUtf16(text));

    const ToolResult result = runTool({QStringLiteral("-w"), QStringLiteral("e"),
                                       QStringLiteral("-m"), QStringLiteral("1"), path});
    // The mark stays part of the first line, as the reader keeps it.
    QCOMPARE(result.out, QByteArray("\xEF\xBB\xBF\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87 one\n\n"
                                    "zwei \xE2\x82\xAC\n\n"
                                    "\xF0\x9F\x98\x80 three\n\n"));
    QCOMPARE(result.exitCode, 0);
}

void TestCliTool::pathsAfterDoubleDash() {
    const QString path = writeFile(m_dir, QStringLiteral("-dash.txt"), "a key\r\nb");
    // The tool gets a relative name, so the working folder must be the temporary one. Without the
    // preceding -- the name's leading dash would make it an option.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    const ToolResult result = runTool({QStringLiteral("-w"), QStringLiteral("key"),
                                       QStringLiteral("--"), QStringLiteral("-dash.txt")});
    QCOMPARE(result.out, QByteArray("a key\n\n"));
    QCOMPARE(result.exitCode, 0);
}

void TestCliTool::badUsage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("messagePart");

    const QString six = QStringLiteral("six.txt");
    // Mode 11 is accepted elsewhere, and 12 is the first number past it.
    QTest::newRow("mode past the list")
        << QStringList{QStringLiteral("-m"), QStringLiteral("12"), six}
        << QStringLiteral("unknown mode \"12\"");
    QTest::newRow("negative mode")
        << QStringList{QStringLiteral("--mode=-1"), six} << QStringLiteral("unknown mode");
    QTest::newRow("mode not a number")
        << QStringList{QStringLiteral("-m"), QStringLiteral("two"), six}
        << QStringLiteral("unknown mode \"two\"");
    QTest::newRow("x not a number") << QStringList{QStringLiteral("-x"), QStringLiteral("abc"), six}
                                    << QStringLiteral("-x needs a whole number");
    // 99999999999 is larger than 2147483647, the largest signed 32-bit value.
    QTest::newRow("y beyond 32 bits")
        << QStringList{QStringLiteral("-y"), QStringLiteral("99999999999"), six}
        << QStringLiteral("-y needs a whole number");
    // With only -c there is no word to search for.
    QTest::newRow("no word") << QStringList{QStringLiteral("-c")}
                             << QStringLiteral("no search word");
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--bogus"), six} << QStringLiteral("bogus");
    // -w is the last argument, so no value follows it.
    QTest::newRow("option without its value")
        << QStringList{six, QStringLiteral("-w")} << QStringLiteral("w");
    QTest::newRow("empty extension")
        << QStringList{QStringLiteral("--ext="), six} << QStringLiteral("--ext");
}

void TestCliTool::badUsage() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, messagePart);

    // Relative names such as six.txt need the temporary folder as the working folder.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    const ToolResult result = runTool(arguments);
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QByteArray());
    QVERIFY2(result.err.startsWith("textquarry-cli: "), result.err.constData());
    // The message must be exactly one line, ending in a single line feed.
    QVERIFY2(result.err.endsWith('\n') && result.err.count('\n') == 1, result.err.constData());
    QVERIFY2(QString::fromUtf8(result.err).contains(messagePart), result.err.constData());
}

void TestCliTool::missingFilesAreNamed() {
    const QString missing = m_dir.filePath(QStringLiteral("missing.txt"));
    // Each missing path gets the same line: the tool's name, the path as given, then the system's
    // text.
    const QByteArray named =
        "textquarry-cli: " + missing.toUtf8() + ": No such file or directory\n";
    const ToolResult alone = runTool({QStringLiteral("-w"), QStringLiteral("key"), missing});
    QCOMPARE(alone.exitCode, 2);
    QCOMPARE(alone.out, QByteArray());
    QCOMPARE(alone.err, named);

    // The missing path is named twice, on both sides of a readable file. The readable file's rows
    // still print, but the exit code is 2.
    const ToolResult withReadable =
        runTool({QStringLiteral("-w"), QStringLiteral("key"), missing, m_sixLines, missing});
    QCOMPARE(withReadable.exitCode, 2);
    QCOMPARE(withReadable.out, rowsOf({{1}, {3}, {5}}));
    QCOMPARE(withReadable.err, named + named);

    // A search that finds nothing is no error: the exit code is 1 and nothing is printed.
    const ToolResult noMatch =
        runTool({QStringLiteral("-w"), QStringLiteral("absent"), m_sixLines});
    QCOMPARE(noMatch.exitCode, 1);
    QCOMPARE(noMatch.out, QByteArray());
}

void TestCliTool::unreadableFileIsNamedAndTheRestGoesOn() {
    // A file without read rights, or, where the tests run with rights that
    // read anything, a write-only kernel attribute that nobody may read.
    QString refused = writeFile(m_dir, QStringLiteral("locked.txt"), "key locked");
    // The file gets no permission bits at all. Under rights that read anything it still opens,
    // which is why the other candidates exist.
    QVERIFY(QFile::setPermissions(refused, QFileDevice::Permissions()));
    const QStringList candidates = {refused, QStringLiteral("/sys/bus/pci/rescan"),
                                    QStringLiteral("/sys/bus/platform/drivers_probe"),
                                    QStringLiteral("/sys/bus/cpu/drivers_probe")};
    refused.clear();
    for (const QString& candidate : candidates) {
        QFile probe(candidate);
        // A candidate counts only if it exists, reports some content and cannot be opened. The
        // locked file is checked first, so it wins whenever its permissions hold.
        if (probe.exists() && probe.size() > 0 && !probe.open(QIODevice::ReadOnly)) {
            refused = candidate;
            break;
        }
    }
    if (refused.isEmpty())
        QSKIP("No file here refuses to be read.");

    // The refused file comes first, so the rows show that the search goes on to six.txt after the
    // error.
    const ToolResult result =
        runTool({QStringLiteral("-w"), QStringLiteral("key"), refused, m_sixLines});
    QCOMPARE(result.out, rowsOf({{1}, {3}, {5}}));
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.startsWith("textquarry-cli: "), result.err.constData());
    QCOMPARE(result.err.count('\n'), 1);
    // The error names the path exactly once.
    QCOMPARE(result.err.count(QDir::toNativeSeparators(refused).toUtf8()), 1);
}

// The expected order is root files by name, then the files one level down, then two levels down.
// ~draft.txt and anything under .hidden never appear.
void TestCliTool::foldersAreWalkedLevelByLevel_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("every file of the tree")
        << QStringList{}
        << QByteArray("key a.log\n\nkey b.txt\n\nkey sub1 c.txt\n\n"
                      "key sub2 d.txt\n\nkey deeper e.txt\n\n");
    QTest::newRow("--ext txt")
        << QStringList{QStringLiteral("--ext"), QStringLiteral("txt")}
        << QByteArray("key b.txt\n\nkey sub1 c.txt\n\nkey sub2 d.txt\n\nkey deeper e.txt\n\n");
    // LOG in capitals still picks a.log and nothing else.
    QTest::newRow("--ext matches without case")
        << QStringList{QStringLiteral("--ext=LOG")} << QByteArray("key a.log\n\n");
    // * widens the extension filter but still leaves out ~ files and hidden folders.
    QTest::newRow("--ext * takes every file")
        << QStringList{QStringLiteral("--ext=*")}
        << QByteArray("key a.log\n\nkey b.txt\n\nkey sub1 c.txt\n\n"
                      "key sub2 d.txt\n\nkey deeper e.txt\n\n");
}

void TestCliTool::foldersAreWalkedLevelByLevel() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, expected);

    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    const QDir root(tree.path());
    for (const char* folder : {"sub1/deeper", "sub2", ".hidden"})
        QVERIFY(root.mkpath(QString::fromLatin1(folder)));
    // b.txt is written before a.log, yet a.log is printed first, so the order follows names rather
    // than the order of writing.
    writeFile(tree, QStringLiteral("b.txt"), "key b.txt");
    writeFile(tree, QStringLiteral("a.log"), "key a.log");
    writeFile(tree, QStringLiteral("~draft.txt"), "key draft");
    writeFile(tree, QStringLiteral("sub1/c.txt"), "key sub1 c.txt");
    writeFile(tree, QStringLiteral("sub1/deeper/e.txt"), "key deeper e.txt");
    writeFile(tree, QStringLiteral("sub2/d.txt"), "key sub2 d.txt");
    writeFile(tree, QStringLiteral(".hidden/h.txt"), "key hidden");

    const ToolResult result =
        runTool(QStringList{QStringLiteral("-w"), QStringLiteral("key")} << options << tree.path());
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.out, expected);
    QCOMPARE(result.exitCode, 0);

    // A "~" file named on the command line is read like any other file.
    const ToolResult named = runTool(
        {QStringLiteral("-w"), QStringLiteral("key"), root.filePath(QStringLiteral("~draft.txt"))});
    QCOMPARE(named.out, QByteArray("key draft\n\n"));
}

void TestCliTool::listModes() {
    const ToolResult result = runTool({QStringLiteral("--list-modes")});
    QCOMPARE(result.exitCode, 0);
    // The output ends with a line feed, so splitting leaves one empty string after the last
    // caption.
    const QStringList lines = QString::fromUtf8(result.out).split(QLatin1Char('\n'));
    const QStringList& captions = ExtractState::ModeCaptions();
    QCOMPARE(lines.size(), captions.size() + 1);
    QCOMPARE(lines.last(), QString());
    // Each line is the mode's number, a tab and its caption, in the order of ModeCaptions.
    for (qsizetype i = 0; i < captions.size(); ++i)
        QCOMPARE(lines.at(i), QString::number(i) + QLatin1Char('\t') + captions.at(i));
}

void TestCliTool::outputWritesThePaddedResultsFile() {
    const QString output = m_dir.filePath(QStringLiteral("results.txt"));
    const ToolResult result =
        runTool({QStringLiteral("-w"), QStringLiteral("key"), QStringLiteral("-m"),
                 QStringLiteral("2"), QStringLiteral("-o"), output, m_sixLines});
    QCOMPARE(result.exitCode, 0);
    // With -o, nothing goes to stdout or stderr.
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.err, QByteArray());

    // Every row ticked; the column is as wide as "key three", the longest text.
    QByteArray expected;
    // "Results" heads the column, and separator rows become nine spaces. Here lines end in CRLF,
    // unlike the Linux text results file.
    for (const char* cell :
         {"Results", "alpha", "key one", "", "key two", "", "beta", "key three", ""})
        expected += QByteArray(cell).leftJustified(9, ' ') + "\t\r\n";
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expected);
}

void TestCliTool::outputIntoMissingFolderFails() {
    const QString output = m_dir.filePath(QStringLiteral("no-such-folder/results.txt"));
    const ToolResult result = runTool({QStringLiteral("-w"), QStringLiteral("key"),
                                       QStringLiteral("--output"), output, m_sixLines});
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.startsWith("textquarry-cli: "), result.err.constData());
    // The failed run leaves no results file behind.
    QVERIFY(!QFile::exists(output));
}

QTEST_GUILESS_MAIN(TestCliTool)
#include "tst_cli_tool.moc"
