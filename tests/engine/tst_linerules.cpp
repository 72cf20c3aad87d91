/*
 * Checks three line rules against a reference implementation: cutting text into lines in Windows
 * and Linux formats, whether a line holds a word, and which line a window index picks. For cutting
 * and matching, each data row is also run through the engine's ExtractRows by way of engineRows,
 * and the engine must give the rows that follow from the same expected data. engineRows runs one
 * extraction per encoding the text can take and compares them all with the UTF-16 result.
 */
#include "engine/search/Extractors.h"
#include "engine/text/Windows1252.h"
#include "support/ReferenceExtractor.h"
#include "support/RowList.h"

#include <QTest>

using namespace textquarry;
using textquarry::test::RowList;

using namespace ExtractState;
using namespace Qt::StringLiterals;

namespace {

// The engine's rows for one document held as UTF-16 and, when every character
// has a byte, as Windows-1252; the two must agree.
// In Linux text also as UTF-8.
QStringList engineRows(const QString& text, const QString& word, bool matchCase,
                       TextFormat format = TextFormat::Windows) {
    RowList utf16;
    // Each matching line comes out followed by one empty row, as the expected lists in the tests
    // below show.
    ExtractRows(Document::fromText(text), Window::EntireLine, word, matchCase, utf16, format);
    QList<Document> others;
    // When encode gives no value, such as for the U+FFFF row, only UTF-16 is checked, plus UTF-8
    // in Linux format.
    if (const std::optional<QByteArray> bytes = Windows1252::encode(text))
        others.append(Document(Document::Encoding::Windows1252, *bytes));
    if (format == TextFormat::Linux)
        others.append(Document(Document::Encoding::Utf8, text.toUtf8()));
    for (const Document& document : std::as_const(others)) {
        RowList rows;
        ExtractRows(document, Window::EntireLine, word, matchCase, rows, format);
        // On any mismatch a single marker row comes back in place of the real rows, so the
        // caller's QCOMPARE fails and its message says why.
        if (rows.rows != utf16.rows)
            return {u"<the encodings disagree>"_s};
    }
    return utf16.rows;
}

} // namespace

// Qt runs each _data slot to build named rows, then runs the paired slot once per row with QFETCH
// reading that row.
class TestLineRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cutLines_data();
    void cutLines();
    void cutLinuxLines_data();
    void cutLinuxLines();
    void lineMatches_data();
    void lineMatches();
    void windowLine_data();
    void windowLine();
};

// In Windows format only a CR directly followed by an LF ends a line. For example, "\r\n\n\r\r\n"
// gives "" at the first pair, then "\n\r" up to the pair at positions 4 and 5, then "" after it.
void TestLineRules::cutLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("two lines") << u"one\r\ntwo"_s << QStringList{u"one"_s, u"two"_s};
    QTest::newRow("final pair gives an empty last line")
        << u"one\r\ntwo\r\n"_s << QStringList{u"one"_s, u"two"_s, QString()};
    // An empty text gives no lines at all, while "\r\n" alone gives two empty lines.
    QTest::newRow("empty text has no lines") << QString() << QStringList();
    QTest::newRow("line feeds alone stay inside") << u"a\nb\nc"_s << QStringList{u"a\nb\nc"_s};
    QTest::newRow("lone carriage return stays with its line")
        << u"a\r\r\nb"_s << QStringList{u"a\r"_s, u"b"_s};
    QTest::newRow("LF CR is no pair") << u"a\n\rb"_s << QStringList{u"a\n\rb"_s};
    QTest::newRow("only a pair") << u"\r\n"_s << QStringList{QString(), QString()};
    QTest::newRow("empty lines between")
        << u"\r\n\r\nx\r\n"_s << QStringList{QString(), QString(), u"x"_s, QString()};
    QTest::newRow("pairs never overlap")
        << u"\r\n\n\r\r\n"_s << QStringList{QString(), u"\n\r"_s, QString()};
    QTest::newRow("NUL and binary are ordinary")
        << QString::fromUtf16(u"a\0b\r\n\xFFFF", 6)
        << QStringList{QString::fromUtf16(u"a\0b", 3), QString::fromUtf16(u"\xFFFF", 1)};
}

void TestLineRules::cutLines() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(Reference::cutLines(text), lines);
    // With the empty word every non-empty line is a block of its own.
    QStringList expectedRows;
    // Empty lines give no row, because an empty line never matches even the empty word. So
    // "one\r\ntwo\r\n" gives rows "one", "", "two", "".
    for (const QString& line : std::as_const(lines)) {
        if (!line.isEmpty())
            expectedRows << line << QString();
    }
    QCOMPARE(engineRows(text, QString(), true), expectedRows);
}

// In Linux format an LF ends a line, and a CR directly before that LF is dropped with it. For
// example, "\n\r\n\nx" gives "", "", "" and then "x".
void TestLineRules::cutLinuxLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("line feeds") << u"a\nb\nc"_s << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("CR LF and LF mixed, each line on its own")
        << u"a\r\nb\nc\r\n"_s << QStringList{u"a"_s, u"b"_s, u"c"_s, QString()};
    QTest::newRow("only the CR right before the LF goes")
        << u"a\r\r\nb"_s << QStringList{u"a\r"_s, u"b"_s};
    QTest::newRow("lone CR stays in its line") << u"a\rb\n"_s << QStringList{u"a\rb"_s, QString()};
    QTest::newRow("LF CR: the CR starts the next line")
        << u"a\n\rb"_s << QStringList{u"a"_s, u"\rb"_s};
    QTest::newRow("empty lines") << u"\n\r\n\nx"_s
                                 << QStringList{QString(), QString(), QString(), u"x"_s};
    // A text with no LF is one line, so a lone CR stays as the line's content.
    QTest::newRow("a CR alone is a line") << u"\r"_s << QStringList{u"\r"_s};
}

void TestLineRules::cutLinuxLines() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(Reference::cutLines(text, TextFormat::Linux), lines);
    QStringList expectedRows;
    for (const QString& line : std::as_const(lines)) {
        if (!line.isEmpty())
            expectedRows << line << QString();
    }
    QCOMPARE(engineRows(text, QString(), true, TextFormat::Linux), expectedRows);
}

// The word may match anywhere in the line. With case off, letters are compared after lowering one
// UTF-16 unit at a time.
void TestLineRules::lineMatches_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("matches");

    QTest::newRow("Key against key, case on") << u"key"_s << u"Key"_s << true << false;
    QTest::newRow("Key against key, case off") << u"key"_s << u"Key"_s << false << true;
    QTest::newRow("inside a word") << u"concatenate"_s << u"cat"_s << false << true;
    QTest::newRow("upper-case line") << u"CAT"_s << u"cat"_s << false << true;
    QTest::newRow("upper-case line, case on") << u"CAT"_s << u"cat"_s << true << false;
    QTest::newRow("at the end") << u"bobcat"_s << u"cat"_s << true << true;
    QTest::newRow("longer than the line") << u"ca"_s << u"cat"_s << true << false;
    // The empty word matches any non-empty line, blanks included, but not an empty line.
    QTest::newRow("empty word, one letter") << u"a"_s << QString() << true << true;
    QTest::newRow("empty word, one space") << u" "_s << QString() << false << true;
    QTest::newRow("empty word, empty line") << QString() << QString() << true << false;
    QTest::newRow("empty line never matches") << QString() << u"a"_s << false << false;
    QTest::newRow("non-ASCII folded") << u"\u00C4RGER"_s << u"\u00E4rger"_s << false << true;
    QTest::newRow("non-ASCII exact") << u"\u00C4RGER"_s << u"\u00E4rger"_s << true << false;
    QTest::newRow("y with diaeresis folded") << u"\u0178"_s << u"\u00FF"_s << false << true;
    // Lowering maps one unit to one unit: the Kelvin sign lowers to k.
    QTest::newRow("Kelvin sign folded") << u"\u212A"_s << u"k"_s << false << true;
    QTest::newRow("Kelvin sign in the word lowers to k") << u"k"_s << u"\u212A"_s << false << true;
    // Because folding never turns one unit into two, the sharp s never becomes "ss", and the two
    // strings even differ in length.
    QTest::newRow("sharp s is not ss") << u"STRASSE"_s << u"stra\u00DFe"_s << false << false;
    QTest::newRow("long line, match near the end")
        << QString(100, u'x') + u"Needle"_s << u"needle"_s << false << true;
    // The last three units "nne" have the word's first and last letters but not its middle one, so
    // there must be no match.
    QTest::newRow("long line, first and last letters only")
        << QString(100, u'n') + u"e"_s << u"nee"_s << true << false;
}

void TestLineRules::lineMatches() {
    QFETCH(QString, line);
    QFETCH(QString, word);
    QFETCH(bool, matchCase);
    QFETCH(bool, matches);
    QCOMPARE(Reference::lineMatches(line, word, matchCase), matches);
    // On a match the engine gives the whole line and then one empty row; otherwise it gives
    // nothing.
    QCOMPARE(engineRows(line, word, matchCase),
             (matches ? QStringList{line, QString()} : QStringList()));
}

// windowLine gives the line at index with CR LF appended. It gives an empty string when the index
// is below 0, past lastIndex, past the list, or on an empty line.
void TestLineRules::windowLine_data() {
    QTest::addColumn<qsizetype>("index");
    QTest::addColumn<qsizetype>("lastIndex");
    QTest::addColumn<QString>("expected");

    // Lines: "one", "", "   ", "four".
    QTest::newRow("before the first") << qsizetype(-1) << qsizetype(3) << QString();
    QTest::newRow("after the last") << qsizetype(4) << qsizetype(3) << QString();
    // A line gets the pair even when the text had none after it, as with "four" in the last row.
    QTest::newRow("first") << qsizetype(0) << qsizetype(3) << u"one\r\n"_s;
    QTest::newRow("empty line") << qsizetype(1) << qsizetype(3) << QString();
    QTest::newRow("blanks are not empty") << qsizetype(2) << qsizetype(3) << u"   \r\n"_s;
    QTest::newRow("last") << qsizetype(3) << qsizetype(3) << u"four\r\n"_s;
    // lastIndex caps the window even though index 3 is a real line.
    QTest::newRow("beyond a smaller last index") << qsizetype(3) << qsizetype(2) << QString();
    QTest::newRow("last index beyond the list") << qsizetype(9) << qsizetype(20) << QString();
}

void TestLineRules::windowLine() {
    QFETCH(qsizetype, index);
    QFETCH(qsizetype, lastIndex);
    QFETCH(QString, expected);
    // There is no pair after "four", so the text cuts into exactly four lines.
    const QString text = u"one\r\n\r\n   \r\nfour"_s;
    QCOMPARE(Reference::windowLine(Reference::cutLines(text), index, lastIndex), expected);
}

QTEST_GUILESS_MAIN(TestLineRules)
#include "tst_linerules.moc"
