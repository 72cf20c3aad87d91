/*
 * Checks the row extraction modes against a reference extractor on a fixed six-line sample. Each
 * fixed mode has a caption; a test maps the caption both to a Reference function, which returns
 * blocks of text, and through FixedWindowForCaption to an ExtractionWindow that ExtractRows
 * applies to a Document. rowsOfBlocks turns the reference blocks into the rows the engine should
 * produce. compareEngineRows runs the engine on the same text held as UTF-16 and, when every
 * character fits, as 8-bit bytes, so both storage forms must agree with the reference. Further
 * tests cover the variable above/below window and its limits, one-line documents, line-break
 * handling and the caption list itself.
 */
#include "engine/search/Extractors.h"
#include "support/ModeWindows.h"
#include "support/ReferenceExtractor.h"
#include "support/RowList.h"

#include <QTest>
#include <functional>

using namespace textquarry;
using textquarry::test::RowList;

using namespace ExtractState;
using namespace Qt::StringLiterals;

namespace {

// Six lines, numbered from 0; line 2 is empty and line 5 has no line break.
const QStringList SixLines = {u"alpha"_s,   u"key one"_s, u""_s,
                              u"key two"_s, u"beta"_s,    u"key three"_s};

QString sixLineDocument() {
    // The lines are joined with CR LF and the last line gets none, so the text ends with "key
    // three".
    return SixLines.join(u"\r\n");
}

using Reference::BlockList;

// "0,1|3|" -> the blocks made of lines 0 and 1, of line 3, and the empty block.
BlockList blocksFromLineNumbers(const QString& description) {
    BlockList blocks;
    for (const QString& block : description.split(u'|')) {
        QString text;
        for (const QString& number : block.split(u',', Qt::SkipEmptyParts))
            text += SixLines.at(number.toInt()) + u"\r\n"_s;
        blocks.append(text);
    }
    return blocks;
}

using FixedExtractor = std::function<BlockList(const QString&, const QString&, bool)>;

// The described extractor each caption names, the way a run chooses it.
FixedExtractor extractorForCaption(const QString& caption) {
    // A lookup only matches a whole, identical string. An unknown caption gives an empty
    // std::function, which the caller checks with QVERIFY(extractor).
    const QList<std::pair<QString, FixedExtractor>> extractors = {
        {u"Extract entire line which contains search word"_s, Reference::ExtractEntireLine},
        {u"Extract entire line which contains search word and 1 line above"_s,
         Reference::ExtractLineAnd1Above},
        {u"Extract entire line which contains search word and 2 lines above"_s,
         Reference::ExtractLineAnd2Above},
        {u"Extract entire line which contains search word and 3 lines above"_s,
         Reference::ExtractLineAnd3Above},
        {u"Extract entire line which contains search word and 3 lines above and 1 line below"_s,
         Reference::ExtractLineAnd3Above1Below},
        {u"Extract entire line which contains search word and 1 line above and 1 line below"_s,
         Reference::ExtractLineAnd1Above1Below},
        {u"Extract entire line which contains search word and 1 line below"_s,
         Reference::ExtractLineAnd1Below},
        {u"Extract entire line which contains search word and 2 lines below"_s,
         Reference::ExtractLineAnd2Below},
        {u"Extract entire line which contains search word and 3 lines below"_s,
         Reference::ExtractLineAnd3Below},
        {u"Extract 1st line below search word"_s, Reference::ExtractFirstLineBelow},
        {u"Extract 2nd line below search word"_s, Reference::ExtractSecondLineBelow},
    };
    for (const auto& [name, extractor] : extractors) {
        if (name == caption)
            return extractor;
    }
    return {};
}

// The rows a run adds for these blocks: each line of a non-empty block, then
// one empty row.
QStringList rowsOfBlocks(const BlockList& blocks) {
    QStringList rows;
    for (const QString& block : blocks) {
        // Empty blocks add no rows at all, not even the empty separator row.
        if (block.isEmpty())
            continue;
        // A block ends in CR LF, so splitting gives its lines and then one empty string, which is
        // the separator row: "alpha\r\nkey one\r\n" gives "alpha", "key one" and "".
        rows += block.split(u"\r\n"_s);
    }
    return rows;
}

// Checks the engine's rows for a text held as UTF-16 and, when every
// character fits, as Windows-1252 bytes.
void compareEngineRows(const QString& text, ExtractionWindow window, const QString& word,
                       bool matchCase, const QStringList& expected) {
    RowList utf16Rows;
    ExtractRows(Document::fromText(text), window, word, matchCase, utf16Rows);
    QCOMPARE(utf16Rows.rows, expected);
    const QByteArray latin1 = text.toLatin1();
    // Converting to Latin-1 and back returns the same text only when every character is below
    // U+0100; only then is the byte form run.
    if (QString::fromLatin1(latin1) != text)
        return;
    RowList byteRows;
    ExtractRows(Document(Document::Encoding::Windows1252, latin1), window, word, matchCase,
                byteRows);
    QCOMPARE(byteRows.rows, expected);
}

} // namespace

class TestExtractors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sixLineDocument_data();
    void sixLineDocument();
    void variableModeWithTwoAboveOneBelow();
    void variableModeWithoutCountsIsEntireLine();
    void negativeCountsGiveNoLines();
    void countsBeyondTheDocumentStopAtItsEdges();
    void firstLineBelowKeepsEmptyBlocks();
    void oneLineDocument_data();
    void oneLineDocument();
    void rowsOfOneLineAboveExample();
    void rowsOfEightBitDocumentAreDecoded();
    void lineFeedsWithoutCarriageReturnStayInTheRow();
    void wordAcrossALineBreakDoesNotMatch();
    void modeCaptionsInListOrder();
    void captionsMatchExactly();
};

void TestExtractors::sixLineDocument_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("expected");

    const QList<std::pair<const char*, const char*>> modes = {
        {"Extract entire line which contains search word", "1|3|5"},
        {"Extract entire line which contains search word and 1 line above", "0,1|3|4,5"},
        {"Extract entire line which contains search word and 2 lines above", "0,1|1,3|3,4,5"},
        {"Extract entire line which contains search word and 3 lines above", "0,1|0,1,3|3,4,5"},
        {"Extract entire line which contains search word and 3 lines above and 1 line below",
         "0,1|0,1,3,4|3,4,5"},
        {"Extract entire line which contains search word and 1 line above and 1 line below",
         "0,1|3,4|4,5"},
        {"Extract entire line which contains search word and 1 line below", "1|3,4|5"},
        {"Extract entire line which contains search word and 2 lines below", "1,3|3,4,5|5"},
        {"Extract entire line which contains search word and 3 lines below", "1,3,4|3,4,5|5"},
        {"Extract 1st line below search word", "|4|"},
        {"Extract 2nd line below search word", "3|5|"},
    };
    for (const auto& [caption, expected] : modes) {
        QTest::addRow("%s, key", caption)
            << QString::fromLatin1(caption) << u"key"_s << true << QString::fromLatin1(expected);
        // Each mode runs a second time with "KEY" and case matching off, and must give the same
        // blocks.
        QTest::addRow("%s, KEY case off", caption)
            << QString::fromLatin1(caption) << u"KEY"_s << false << QString::fromLatin1(expected);
    }
    // The null expected string becomes an empty BlockList, not the one empty block that splitting
    // an empty string would give.
    QTest::addRow("KEY with Match Case on finds nothing")
        << u"Extract entire line which contains search word"_s << u"KEY"_s << true << QString();
}

void TestExtractors::sixLineDocument() {
    QFETCH(QString, caption);
    QFETCH(QString, word);
    QFETCH(bool, matchCase);
    QFETCH(QString, expected);

    const BlockList expectedBlocks =
        expected.isNull() ? BlockList() : blocksFromLineNumbers(expected);
    const FixedExtractor extractor = extractorForCaption(caption);
    QVERIFY(extractor);
    // The :: prefix is needed because the test method sixLineDocument hides the free function of
    // the same name.
    QCOMPARE(extractor(::sixLineDocument(), word, matchCase), expectedBlocks);

    // The mode list gives the window for the caption, and the engine the rows
    // of those blocks.
    const std::optional<ExtractionWindow> window = FixedWindowForCaption(caption);
    QVERIFY(window);
    compareEngineRows(::sixLineDocument(), *window, word, matchCase, rowsOfBlocks(expectedBlocks));
}

void TestExtractors::variableModeWithTwoAboveOneBelow() {
    const BlockList expected = blocksFromLineNumbers(u"0,1|1,3,4|3,4,5"_s);
    QCOMPARE(Reference::ExtractLineAndXAboveYBelow(::sixLineDocument(), 2, 1, u"key"_s, true),
             expected);
    compareEngineRows(::sixLineDocument(), WindowAboveBelow(2, 1), u"KEY"_s, false,
                      rowsOfBlocks(expected));
}

void TestExtractors::variableModeWithoutCountsIsEntireLine() {
    // Zero lines above and zero below give the same window as the entire-line mode.
    QCOMPARE(WindowAboveBelow(0, 0), Window::EntireLine);
    compareEngineRows(::sixLineDocument(), WindowAboveBelow(0, 0), u"key"_s, true,
                      rowsOfBlocks(blocksFromLineNumbers(u"1|3|5"_s)));
}

void TestExtractors::negativeCountsGiveNoLines() {
    // Negative counts act as zero: -5 above with 1 below is the one-below window, and both
    // negative is the entire-line window.
    QCOMPARE(WindowAboveBelow(-5, 1), Window::LineAnd1Below);
    QCOMPARE(WindowAboveBelow(-5, -7), Window::EntireLine);
    compareEngineRows(::sixLineDocument(), WindowAboveBelow(-5, 1), u"key"_s, true,
                      rowsOfBlocks(blocksFromLineNumbers(u"1|3,4|5"_s)));
}

void TestExtractors::countsBeyondTheDocumentStopAtItsEdges() {
    const qint32 most = std::numeric_limits<qint32>::max();
    compareEngineRows(::sixLineDocument(), WindowAboveBelow(most, most), u"two"_s, true,
                      rowsOfBlocks(blocksFromLineNumbers(u"0,1,3,4,5"_s)));
    // The smallest qint32 as the count above takes no line above.
    compareEngineRows(::sixLineDocument(), WindowAboveBelow(std::numeric_limits<qint32>::min(), 0),
                      u"two"_s, true, rowsOfBlocks(blocksFromLineNumbers(u"3"_s)));
}

void TestExtractors::firstLineBelowKeepsEmptyBlocks() {
    const BlockList blocks = Reference::ExtractFirstLineBelow(::sixLineDocument(), u"key"_s, true);
    QCOMPARE(blocks.size(), 3);
    QVERIFY(blocks.first().isEmpty());
    QVERIFY(blocks.last().isEmpty());
    // Empty blocks add no rows, not even the empty one.
    compareEngineRows(::sixLineDocument(), Window::FirstLineBelow, u"key"_s, true,
                      {u"beta"_s, QString()});
}

void TestExtractors::oneLineDocument_data() {
    QTest::addColumn<int>("modeIndex");
    QTest::addColumn<bool>("blockHoldsTheText");
    // Index 0 is the variable mode, which has no fixed window, so the loop starts at 1.
    for (int index = 1; index < ModeCaptions().size(); ++index) {
        const ExtractionWindow window = *FixedWindowForCaption(ModeCaptions().at(index));
        QTest::addRow("%s", qPrintable(ModeCaptions().at(index)))
            << index << (window.first <= 0 && window.last >= 0);
    }
}

void TestExtractors::oneLineDocument() {
    QFETCH(int, modeIndex);
    QFETCH(bool, blockHoldsTheText);
    // Neither the lone CR nor the lone LF forms a CR LF pair, so the whole string is one line and
    // the row holds the full text.
    const QString text = u"one line without a break, key in it\r and a lone \n"_s;
    const ExtractionWindow window = *FixedWindowForCaption(ModeCaptions().at(modeIndex));
    compareEngineRows(text, window, u"key"_s, true,
                      blockHoldsTheText ? QStringList{text, QString()} : QStringList());
    compareEngineRows(text, window, u"absent"_s, true, {});
}

void TestExtractors::rowsOfOneLineAboveExample() {
    RowList rows;
    ExtractRows(Document::fromText(::sixLineDocument()), Window::LineAnd1Above, u"key"_s, true,
                rows);
    QCOMPARE(rows.rows, (QStringList{u"alpha"_s, u"key one"_s, QString(), u"key two"_s, QString(),
                                     u"beta"_s, u"key three"_s, QString()}));
}

void TestExtractors::rowsOfEightBitDocumentAreDecoded() {
    // "Ärger €5" CR LF "ärger" in Windows-1252.
    const QByteArray bytes("\xC4rger \x80"
                           "5\r\n\xE4rger");
    RowList rows;
    ExtractRows(Document(Document::Encoding::Windows1252, bytes), Window::EntireLine,
                u"\u00E4RGER"_s, false, rows);
    QCOMPARE(rows.rows,
             (QStringList{u"\u00C4rger \u20AC5"_s, QString(), u"\u00E4rger"_s, QString()}));
    RowList exact;
    // A search for the euro sign finds the line holding byte 0x80, which shows that the byte was
    // decoded before matching.
    ExtractRows(Document(Document::Encoding::Windows1252, bytes), Window::EntireLine, u"\u20AC"_s,
                true, exact);
    QCOMPARE(exact.rows, (QStringList{u"\u00C4rger \u20AC5"_s, QString()}));
}

void TestExtractors::lineFeedsWithoutCarriageReturnStayInTheRow() {
    RowList rows;
    // Only CR LF ends a line, so all three parts joined by bare LFs form one row.
    ExtractRows(Document(Document::Encoding::Windows1252, "a\nkey\nc"), Window::EntireLine,
                u"key"_s, true, rows);
    QCOMPARE(rows.rows, (QStringList{u"a\nkey\nc"_s, QString()}));
}

void TestExtractors::wordAcrossALineBreakDoesNotMatch() {
    const QString text = u"ab\r\ncd\r\nb\r\nc"_s;
    // Each line is searched on its own, so a word containing CR LF, or its LF or its CR, never
    // matches across a break.
    for (const QString& word : {u"b\r\nc"_s, u"\nc"_s, u"b\r"_s})
        compareEngineRows(text, Window::EntireLine, word, true, {});
    // A carriage return of its own is an ordinary character.
    compareEngineRows(u"x\r\r\ny"_s, Window::EntireLine, u"x\r"_s, true, {u"x\r"_s, QString()});
}

void TestExtractors::modeCaptionsInListOrder() {
    const QStringList expected = {
        u"Extract line which contains search word and x line(s) above and y line(s) below"_s,
        u"Extract entire line which contains search word"_s,
        u"Extract entire line which contains search word and 1 line above"_s,
        u"Extract entire line which contains search word and 2 lines above"_s,
        u"Extract entire line which contains search word and 3 lines above"_s,
        u"Extract entire line which contains search word and 1 line below"_s,
        u"Extract entire line which contains search word and 2 lines below"_s,
        u"Extract entire line which contains search word and 3 lines below"_s,
        u"Extract entire line which contains search word and 3 lines above and 1 line below"_s,
        u"Extract entire line which contains search word and 1 line above and 1 line below"_s,
        u"Extract 1st line below search word"_s,
        u"Extract 2nd line below search word"_s,
    };
    // The list order is fixed. The caption at VariableModeIndex must be the variable one, and it
    // has no fixed window.
    QCOMPARE(ModeCaptions(), expected);
    QVERIFY(IsVariableModeCaption(ModeCaptions().at(VariableModeIndex)));
    QVERIFY(!FixedWindowForCaption(ModeCaptions().at(VariableModeIndex)));
}

void TestExtractors::captionsMatchExactly() {
    // Caption lookup is exact and case-sensitive: another case, a trailing blank or empty text
    // gives no window.
    QVERIFY(!FixedWindowForCaption(u"extract entire line which contains search word"_s));
    QVERIFY(!FixedWindowForCaption(u"Extract entire line which contains search word "_s));
    QVERIFY(!FixedWindowForCaption(QString()));
    // The variable caption is not recognised in upper case either.
    QVERIFY(!IsVariableModeCaption(ModeCaptions().at(VariableModeIndex).toUpper()));
}

QTEST_GUILESS_MAIN(TestExtractors)
#include "tst_extractors.moc"
