// Where printed rows came from: grep's PATH:LINE: prefixes and the JSON form,
// across files, encodings and stretches of a large file; the results file
// stays as it was.
#include "ToolRunner.h"
#include "support/DocumentBytes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using textquarry::test::markedUtf16;
using textquarry::test::runTool;
using textquarry::test::ToolResult;
using textquarry::test::writeFile;

// Each test runs the tool on files written with CRLF line ends. The files' paths are only known at
// run time, so the expected bytes hold placeholders that are filled in just before comparing.
class TestCliLabels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void labelledRows_data();
    void labelledRows();
    void resultsFileIsUnchanged();
};

void TestCliLabels::labelledRows_data() {
    // Besides real options, "options" may hold the markers SECOND and THIRD, which labelledRows
    // turns into extra files instead of passing them to the tool.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("expected"); // "%1", "%2" and "%3" stand for the files

    const QByteArray firstFileJson("{\"file\": \"%1\", \"line\": 1, \"text\": \"alpha\"}\n"
                                   "{\"file\": \"%1\", \"line\": 2, \"text\": \"key one\"}\n"
                                   "{\"file\": \"%1\", \"line\": null, \"text\": \"\"}\n"
                                   "{\"file\": \"%1\", \"line\": 4, \"text\": \"key two\"}\n"
                                   "{\"file\": \"%1\", \"line\": null, \"text\": \"\"}\n"
                                   "{\"file\": \"%1\", \"line\": 5, \"text\": \"beta\"}\n"
                                   "{\"file\": \"%1\", \"line\": 6, \"text\": \"key three\"}\n"
                                   "{\"file\": \"%1\", \"line\": null, \"text\": \"\"}\n");

    // Separator rows carry no number, so they stay bare line feeds.
    QTest::newRow("-n") << QStringList{QStringLiteral("-n")}
                        << QByteArray("1:alpha\n2:key one\n\n4:key two\n\n5:beta\n6:key three\n\n");
    // -H puts the path on every row except the separators.
    QTest::newRow("-H") << QStringList{QStringLiteral("-H")}
                        << QByteArray("%1:alpha\n%1:key one\n\n%1:key two\n\n%1:beta\n"
                                      "%1:key three\n\n");
    QTest::newRow("-H -n over two files, the second UTF-16 with its mark")
        << QStringList{QStringLiteral("-H"), QStringLiteral("-n"), QStringLiteral("SECOND")}
        << QByteArray("%1:1:alpha\n%1:2:key one\n\n%1:4:key two\n\n%1:5:beta\n%1:6:key three\n\n"
                      "%2:1:\xef\xbb\xbfkey \xce\xa9\n\n");
    QTest::newRow("--json") << QStringList{QStringLiteral("--json")} << firstFileJson;
    QTest::newRow("--json escapes quotes, tabs and lone line feeds")
        << QStringList{QStringLiteral("--json"), QStringLiteral("THIRD")}
        << firstFileJson +
               QByteArray(
                   "{\"file\": \"%3\", \"line\": 1, \"text\": \"x\"}\n"
                   "{\"file\": \"%3\", \"line\": 2, \"text\": \"a \\\"key\\\"\\t\\n\\\\b\"}\n"
                   "{\"file\": \"%3\", \"line\": null, \"text\": \"\"}\n");
}

void TestCliLabels::labelledRows() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    const QString first = writeFile(dir, QStringLiteral("first.txt"),
                                    "alpha\r\nkey one\r\n\r\nkey two\r\nbeta\r\nkey three");
    const QString second = writeFile(dir, QStringLiteral("second.txt"),
                                     markedUtf16(QStringLiteral("key \u03a9\r\nend")));
    const QString third = writeFile(dir, QStringLiteral("third.txt"), "x\r\na \"key\"\t\n\\b\r\n");
    // These base arguments apply to every row of the table.
    QStringList arguments{QStringLiteral("-w"), QStringLiteral("key"), QStringLiteral("-m"),
                          QStringLiteral("2")};
    // The markers only choose extra files and never reach the tool.
    for (const QString& option : options) {
        if (option != u"SECOND" && option != u"THIRD")
            arguments << option;
    }
    // The files follow all options, first file first, so rows come out in this file order.
    arguments << first;
    if (options.contains(QStringLiteral("SECOND")))
        arguments << second;
    if (options.contains(QStringLiteral("THIRD")))
        arguments << third;

    const ToolResult result = runTool(arguments);

    QCOMPARE(result.exitCode, 0);
    // replace works in place on the fetched copy. The expected paths use native separators, as the
    // tool prints them.
    QCOMPARE(result.out, expected.replace("%1", QDir::toNativeSeparators(first).toUtf8())
                             .replace("%2", QDir::toNativeSeparators(second).toUtf8())
                             .replace("%3", QDir::toNativeSeparators(third).toUtf8()));
}

void TestCliLabels::resultsFileIsUnchanged() {
    QTemporaryDir dir;
    // Long enough to be searched in several stretches.
    QByteArray text;
    // Every 50000th line holds "key N", so 4 of the 200000 lines match: 50000, 100000, 150000 and
    // 200000.
    for (int line = 1; line <= 200000; ++line)
        text += line % 50000 == 0 ? "key " + QByteArray::number(line) + "\r\n"
                                  : QByteArray("filler line of some length\r\n");
    const QString file = writeFile(dir, QStringLiteral("long.txt"), text);
    const QString plain = dir.filePath(QStringLiteral("plain.txt"));
    const QString labelled = dir.filePath(QStringLiteral("labelled.txt"));
    // The same search is written to a results file twice, once plain and once with -n and --json.
    // The comparison below needs the two files to be byte for byte equal, so neither option may
    // change the results file.
    QCOMPARE(
        runTool({QStringLiteral("-w"), QStringLiteral("key"), QStringLiteral("-o"), plain, file})
            .exitCode,
        0);
    QCOMPARE(runTool({QStringLiteral("-w"), QStringLiteral("key"), QStringLiteral("-n"),
                      QStringLiteral("--json"), QStringLiteral("-o"), labelled, file})
                 .exitCode,
             0);
    QFile a(plain);
    QFile b(labelled);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), a.readAll());
    // The line numbers hold across the stretches of the long file.
    QCOMPARE(runTool({QStringLiteral("-w"), QStringLiteral("key"), QStringLiteral("-n"), file}).out,
             QByteArray("50000:key 50000\n\n100000:key 100000\n\n150000:key 150000\n\n"
                        "200000:key 200000\n\n"));
}

QTEST_GUILESS_MAIN(TestCliLabels)
#include "tst_cli_labels.moc"
