/*
 * Checks the text table a save writes. Each column is as wide as its widest cell over every row,
 * ticked or not, but only the header and the ticked rows are written. Each cell is padded with
 * blanks and followed by a tab, and lines end in CR LF, or in LF with UTF-8 for the Linux format.
 * The data-driven slots build a RowTable from Row entries through appendRow, save into a fresh
 * temporary folder and compare the bytes read back. A RecordingReporter is made before each save,
 * and its reports are checked after it.
 */
#include "engine/rows/RowTable.h"
#include "services/SaveListview.h"
#include "support/DocumentBytes.h"
#include "support/RecordingReporter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace textquarry;

using textquarry::test::RecordingReporter;

// One table row as test data: the item text and its sub-items in column order, plus the check
// mark.
struct Row {
    QStringList cells;
    bool ticked = false;
};
// Lets QList<Row> serve as a QTest data column.
Q_DECLARE_METATYPE(Row)

namespace {

// Appends a row with its cells (the text, then the sub-items) and check mark.
void appendRow(RowTable& list, const QStringList& cells, bool ticked) {
    // cells.value(0) yields an empty string when no cells are given, so a row with an empty text
    // can still be added.
    list.appendItem(cells.value(0));
    // The item count right after appending is used as the new row's position for the sub-item and
    // check-mark calls.
    const int position = list.itemCount();
    for (int subItem = 1; subItem < cells.size(); ++subItem)
        list.setSubItemText(position, subItem, cells.at(subItem));
    list.setItemChecked(position, ticked);
}

// A file that cannot be opened reads as a marker rather than as empty bytes, so a missing file
// never matches an expected output.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QByteArray blanks(int count) {
    return QByteArray(count, ' ');
}

} // namespace

class ResultsFileWriterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesPaddedTable_data();
    void writesPaddedTable();
    void writesLinuxTextAsUtf8_data();
    void writesLinuxTextAsUtf8();
    void folderThatDoesNotExistIsReportedAtOpenAndWrite();
    void replacesAnExistingFileWhole();
    void writesThroughASymbolicLink();
    void switchesToUtf16WhenACharacterDoesNotFit();
};

void ResultsFileWriterTest::writesPaddedTable_data() {
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<QByteArray>("expected");

    const QString seventeen = QStringLiteral("seventeen chars!!");
    // The unticked 17-character row is not written, but it still sets the width to 17. So
    // "Results" gets 10 blanks, "alpha" gets 12, and the empty ticked row becomes 17 blanks.
    QTest::newRow("ticked, empty ticked, long unticked")
        << QStringList{QStringLiteral("Results")}
        << QList<Row>{{{QStringLiteral("alpha")}, true}, {{QString()}, true}, {{seventeen}, false}}
        << QByteArray("Results" + blanks(10) + "\t\r\n" + "alpha" + blanks(12) + "\t\r\n" +
                      blanks(17) + "\t\r\n");
    // Widths 7, 1 and 10 give 10, so the header alone is written with 3 blanks.
    QTest::newRow("nothing ticked: header alone, widened by every row")
        << QStringList{QStringLiteral("Results")}
        << QList<Row>{{{QStringLiteral("a")}, false}, {{QStringLiteral("abcdefghij")}, false}}
        << QByteArray("Results" + blanks(3) + "\t\r\n");
    QTest::newRow("empty list") << QStringList{QStringLiteral("Results")} << QList<Row>{}
                                << QByteArray("Results\t\r\n");
    QTest::newRow("row exactly as long as its column")
        << QStringList{QStringLiteral("Results")} << QList<Row>{{{QStringLiteral("exactly")}, true}}
        << QByteArray("Results\t\r\nexactly\t\r\n");
    // "a\nb" is three units wide, so "R" is padded with two blanks and the row with none.
    QTest::newRow("line feed inside a row counts as one character")
        << QStringList{QStringLiteral("R")} << QList<Row>{{{QStringLiteral("a\nb")}, true}}
        << QByteArray("R  \t\r\na\nb\t\r\n");
    // Name takes width 10 from "longer.log" and Size takes 6 from the unticked "123456". The
    // missing sub-item of "longer.log" becomes six blanks between two tabs.
    QTest::newRow("several columns, missing sub-items empty")
        << QStringList{QStringLiteral("Name"), QStringLiteral("Size")}
        << QList<Row>{{{QStringLiteral("a.txt"), QStringLiteral("10")}, true},
                      {{QStringLiteral("longer.log")}, true},
                      {{QStringLiteral("x"), QStringLiteral("123456")}, false}}
        << QByteArray("Name" + blanks(6) + "\tSize" + blanks(2) + "\t\r\n" + "a.txt" + blanks(5) +
                      "\t10" + blanks(4) + "\t\r\n" + "longer.log\t" + blanks(6) + "\t\r\n");
    // The mark counts toward the width of 4 but is not written, so "abc" gets one blank in its
    // place.
    QTest::newRow("byte-order mark left out of 8-bit text, column kept straight")
        << QStringList{QStringLiteral("R")}
        << QList<Row>{{{QStringLiteral("\ufeffabc")}, true}, {{QStringLiteral("ab")}, true}}
        << QByteArray("R   \t\r\nabc \t\r\nab  \t\r\n");
    QTest::newRow("Windows-1252 letters stay single bytes")
        << QStringList{QStringLiteral("R")}
        << QList<Row>{{{QStringLiteral("caf\u00e9 \u20ac5")}, true}}
        << QByteArray("R" + blanks(6) +
                      "\t\r\ncaf\xe9 \x80"
                      "5\t\r\n");
}

void ResultsFileWriterTest::writesPaddedTable() {
    QFETCH(QStringList, headers);
    QFETCH(QList<Row>, rows);
    QFETCH(QByteArray, expected);
    RecordingReporter reporter;
    QTemporaryDir dir;
    RowTable list(headers);
    for (const Row& row : rows)
        appendRow(list, row.cells, row.ticked);
    const QString path = dir.filePath(QStringLiteral("results.txt"));

    Main::SaveListviewProperlySpaced(list, path);

    QCOMPARE(readAll(path), expected);
    QVERIFY(reporter.reports.isEmpty());
}

void ResultsFileWriterTest::writesLinuxTextAsUtf8_data() {
    // Rows given as text, or (bytes) as the Windows-1252 bytes of an 8-bit file.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<QByteArray>>("bytes");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("accented letters padded in characters, lines end in LF")
        << QStringList{QStringLiteral("caf\u00e9"), QStringLiteral("M\u00fcller")}
        << QList<QByteArray>{} << QByteArray("Results\t\ncaf\xC3\xA9   \t\nM\xC3\xBCller \t\n");
    // appendWindows1252Row decodes the 8-bit bytes, and the Linux format writes them back out as
    // UTF-8. Six characters get one blank.
    QTest::newRow("rows of an 8-bit file become UTF-8")
        << QStringList{} << QList<QByteArray>{QByteArray("caf\xE9 \x80")}
        << QByteArray("Results\t\ncaf\xC3\xA9 \xE2\x82\xAC \t\n");
    QTest::newRow("byte-order mark left out, column kept straight")
        << QStringList{QStringLiteral("\ufeffabc"), QStringLiteral("ab")} << QList<QByteArray>{}
        << QByteArray("Results\t\nabc    \t\nab     \t\n");
    // The pair counts as two units toward the width, so "x" plus the pair is 3 of 7 and gets 4
    // blanks.
    QTest::newRow("a pair of units is one character of four bytes")
        << QStringList{QStringLiteral("x\U0001F600")} << QList<QByteArray>{}
        << QByteArray("Results\t\nx\xF0\x9F\x98\x80    \t\n");
    // The lone unit becomes the three-byte replacement character but still counts as one unit, so
    // 2 of 7 leaves 5 blanks.
    QTest::newRow("lone surrogate becomes U+FFFD")
        << QStringList{QString(QChar(0xD800)) + QStringLiteral("z")} << QList<QByteArray>{}
        << QByteArray("Results\t\n\xEF\xBF\xBDz     \t\n");
    // The text goes out in pieces: a pair at the end of one must not be cut.
    const qsizetype pieceEnd = (qsizetype(1) << 20) / 6;
    // With pieceEnd at 174762, the 174761 letters put the high unit of the pair at index pieceEnd
    // - 1 and the low unit at pieceEnd. The row is 174764 units long and sets the width, so it
    // gets no padding.
    const QString longRow =
        QString(pieceEnd - 1, u'a') + QStringLiteral("\U0001F600") + QStringLiteral("b");
    QTest::newRow("pair across the pieces a long row is written in")
        << QStringList{longRow} << QList<QByteArray>{}
        << QByteArray("Results" + blanks(int(longRow.size()) - 7) + "\t\n" + longRow.toUtf8() +
                      "\t\n");
}

void ResultsFileWriterTest::writesLinuxTextAsUtf8() {
    QFETCH(QStringList, rows);
    QFETCH(QList<QByteArray>, bytes);
    QFETCH(QByteArray, expected);
    RecordingReporter reporter;
    QTemporaryDir dir;
    RowTable list({QStringLiteral("Results")});
    for (const QString& row : rows)
        list.appendItem(row);
    for (const QByteArray& row : bytes)
        list.appendWindows1252Row(row, 1);
    list.setAllChecked(true);
    const QString path = dir.filePath(QStringLiteral("results.txt"));

    // nullptr keeps the real disk calls, and TextFormat::Linux selects LF endings and UTF-8.
    Main::SaveListviewProperlySpaced(list, path, nullptr, TextFormat::Linux);

    QCOMPARE(readAll(path), expected);
    QVERIFY(reporter.reports.isEmpty());
}

void ResultsFileWriterTest::folderThatDoesNotExistIsReportedAtOpenAndWrite() {
    RecordingReporter reporter;
    QTemporaryDir dir;
    RowTable list({QStringLiteral("Results")});
    appendRow(list, {QStringLiteral("row")}, true);
    const QString path = dir.filePath(QStringLiteral("missing/results.txt"));

    Main::SaveListviewProperlySpaced(list, path);

    // Two reports are expected, and the first must name the procedure.
    QCOMPARE(reporter.lines(), (QList<int>{178, 180}));
    QCOMPARE(reporter.reports.first().procedure,
             QStringLiteral("Quarrier.Main.SaveListviewProperlySpaced"));
    // Nothing is created, not even the missing folder.
    QVERIFY(!QFile::exists(path));
}

void ResultsFileWriterTest::replacesAnExistingFileWhole() {
    RecordingReporter reporter;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("results.txt"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(1000, 'x'));
    }
    RowTable list({QStringLiteral("Results")});
    appendRow(list, {QStringLiteral("new")}, true);

    Main::SaveListviewProperlySpaced(list, path);

    // The old 1000 bytes must be gone entirely. No trailing "x" may survive after the shorter
    // 14-byte table.
    QCOMPARE(readAll(path), QByteArray("Results\t\r\nnew" + blanks(4) + "\t\r\n"));
}

void ResultsFileWriterTest::writesThroughASymbolicLink() {
    RecordingReporter reporter;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.txt"));
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QVERIFY(QFile::link(target, link));
    RowTable list({QStringLiteral("Results")});

    Main::SaveListviewProperlySpaced(list, link);

    // An empty list still writes its header. The bytes reach the link's target, and the link
    // itself stays a link.
    QCOMPARE(readAll(target), QByteArray("Results\t\r\n"));
    QVERIFY(QFileInfo(link).isSymLink());
}

void ResultsFileWriterTest::switchesToUtf16WhenACharacterDoesNotFit() {
    RecordingReporter reporter;
    QTemporaryDir dir;
    RowTable list({QStringLiteral("Results")});
    appendRow(list, {QStringLiteral("caf\u00e9")}, true);
    appendRow(list, {QStringLiteral("\u03a9 ohm")}, true);
    appendRow(list, {QStringLiteral("\u20ac")}, true);
    const QString path = dir.filePath(QStringLiteral("results.txt"));

    Main::SaveListviewProperlySpaced(list, path);

    const QString text =
        QStringLiteral("Results\t\r\ncaf\u00e9   \t\r\n\u03a9 ohm  \t\r\n\u20ac      \t\r\n");
    QCOMPARE(readAll(path), textquarry::test::markedUtf16(text));
}

QTEST_GUILESS_MAIN(ResultsFileWriterTest)
#include "tst_resultsfilewriter.moc"
