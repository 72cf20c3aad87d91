// The text format in the tool: --text windows|linux and TEXTQUARRY_TEXT, how
// a file is read in each, and the rows printed as the file's characters.
#include "ToolRunner.h"

#include <QTest>

using textquarry::test::runTool;
using textquarry::test::writeFile;

class TestCliText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void chosenFormat_data();
    void chosenFormat();
    void resultsFileInLinuxText();
};

void TestCliText::chosenFormat_data() {
    QTest::addColumn<QStringList>("arguments"); // FILE stands for the file
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QByteArray>("fileBytes");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    // An empty errorHolds accepts any stderr, since every string contains the empty string.
    QTest::addColumn<QString>("errorHolds");
    // The bytes are UTF-8 with one bare LF and one CRLF, so the line count depends on the format:
    // two lines in Windows text, three in Linux text.
    const QByteArray notes("caf\xC3\xA9 one\nzwei\r\nCAF\xC3\x89 drei");
    const QString cafe = QStringLiteral("caf\u00e9");
    // Read byte by byte, the two bytes of é become two characters, and each is printed as two
    // UTF-8 bytes. The bare LF stays inside the first row.
    QTest::newRow("Windows text by default: LF is no line end, UTF-8 read byte by byte")
        << QStringList{QStringLiteral("-c"), QStringLiteral("one"), QStringLiteral("FILE")}
        << QByteArray() << notes << 0 << QByteArray("caf\xC3\x83\xC2\xA9 one\nzwei\n\n")
        << QString();
    QTest::newRow("--text linux: found and shown as the file has it")
        << QStringList{QStringLiteral("--text"), QStringLiteral("linux"), cafe,
                       QStringLiteral("FILE")}
        << QByteArray() << notes << 0 << QByteArray("caf\xC3\xA9 one\n\nCAF\xC3\x89 drei\n\n")
        << QString();
    QTest::newRow("--text=linux with the line's number")
        << QStringList{QStringLiteral("--text=linux"), QStringLiteral("-n"), QStringLiteral("drei"),
                       QStringLiteral("FILE")}
        << QByteArray() << notes << 0 << QByteArray("3:CAF\xC3\x89 drei\n\n") << QString();
    // With the environment set to linux, zwei is a line of its own and is printed without the CR
    // of its CRLF.
    QTest::newRow("TEXTQUARRY_TEXT for every run")
        << QStringList{QStringLiteral("zwei"), QStringLiteral("FILE")} << QByteArray("linux")
        << notes << 0 << QByteArray("zwei\n\n") << QString();
    // Windows text reads é as two characters, so café is not found: the exit code is 1 and no rows
    // are printed.
    QTest::newRow("the command line beats the environment")
        << QStringList{QStringLiteral("--text"), QStringLiteral("windows"), cafe,
                       QStringLiteral("FILE")}
        << QByteArray("linux") << notes << 1 << QByteArray() << QString();
    // These bytes are not valid UTF-8, yet in Linux text they are read as Windows-1252 characters
    // and printed as UTF-8.
    QTest::newRow("a Windows-1252 file in Linux text")
        << QStringList{QStringLiteral("--text=linux"), cafe, QStringLiteral("FILE")} << QByteArray()
        << QByteArray("caf\xE9 \x80 1\nx") << 0 << QByteArray("caf\xC3\xA9 \xE2\x82\xAC 1\n\n")
        << QString();
    // --text takes the next argument as its value only when it is windows or linux. Here "one"
    // stays the search word, and the NUL byte is printed inside the row.
    QTest::newRow("bare --text still prints a binary file's rows")
        << QStringList{QStringLiteral("--text"), QStringLiteral("one"), QStringLiteral("FILE")}
        << QByteArray() << QByteArray("a\0 one", 6) << 0 << QByteArray("a\0 one\n\n", 8)
        << QString();
    // Bad formats are usage errors, with exit code 2 and no rows printed.
    QTest::newRow("unknown format")
        << QStringList{QStringLiteral("--text=mac"), QStringLiteral("x"), QStringLiteral("FILE")}
        << QByteArray() << notes << 2 << QByteArray()
        << QStringLiteral("--text takes windows or linux");
    QTest::newRow("unknown format in the environment")
        << QStringList{QStringLiteral("x"), QStringLiteral("FILE")} << QByteArray("utf8") << notes
        << 2 << QByteArray() << QStringLiteral("TEXTQUARRY_TEXT takes windows or linux");
}

void TestCliText::chosenFormat() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, environment);
    QFETCH(QByteArray, fileBytes);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QString, errorHolds);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("notes.txt"), fileBytes);
    // FILE in any argument is replaced by the real path.
    arguments.replaceInStrings(QStringLiteral("FILE"), path);
    // The variable is unset for empty rows, so a value left in the test's own environment cannot
    // change what those rows see.
    if (environment.isEmpty())
        qunsetenv("TEXTQUARRY_TEXT");
    else
        qputenv("TEXTQUARRY_TEXT", environment);
    const textquarry::test::ToolResult result = runTool(arguments);
    // The variable is cleared right after the run, so the next row and the other tests start
    // without it.
    qunsetenv("TEXTQUARRY_TEXT");
    QCOMPARE(result.out, out);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(QString::fromUtf8(result.err).contains(errorHolds), result.err.constData());
}

void TestCliText::resultsFileInLinuxText() {
    QTemporaryDir dir;
    const QString input =
        writeFile(dir, QStringLiteral("notes.txt"), QByteArray("M\xC3\xBCller\r\nx\n"));
    const QString output = dir.filePath(QStringLiteral("results.txt"));
    const textquarry::test::ToolResult result =
        runTool({QStringLiteral("--text"), QStringLiteral("linux"), QStringLiteral("-o"), output,
                 QStringLiteral("m\u00fcller"), input});
    QCOMPARE(result.exitCode, 0);
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // In Linux text the results file ends its lines with LF alone. The column is 7 characters
    // wide, the length of "Results". Müller has 6 characters but 7 bytes and gets one space, so
    // padding counts characters. The last row is the separator, all spaces.
    QCOMPARE(file.readAll(), QByteArray("Results\t\nM\xC3\xBCller \t\n       \t\n"));
}

QTEST_GUILESS_MAIN(TestCliText)
#include "tst_cli_text.moc"
