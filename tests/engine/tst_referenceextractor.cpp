/*
 * Checks the engine's row extraction against a reference extractor. Each fixed mode caption must
 * be known to FixedWindowForCaption. For each mode, and for the window of x lines above and y
 * below, the rows ExtractRows produces must equal Reference::rowsOf applied to the blocks the
 * reference extracts from the same text. Windows texts are checked as UTF-16 and, when they
 * encode, as Windows-1252 bytes; Linux texts are checked in every form heldDocuments builds.
 * Texts, words, case flags and counts come from seeded generators, so a failing round repeats
 * exactly, and its inputs are logged.
 */
#include "engine/search/Extractors.h"
#include "engine/text/Utf8Check.h"
#include "engine/text/Windows1252.h"
#include "support/ModeWindows.h"
#include "support/ReferenceExtractor.h"
#include "support/RowList.h"

#include <QRandomGenerator>
#include <QTest>
#include <limits>

using namespace textquarry;
using textquarry::test::RowList;

using namespace ExtractState;
using namespace Qt::StringLiterals;

namespace {

// The window of every fixed mode as its offsets, listed here on their own so
// that the engine's mode list is checked, not restated.
const QList<std::pair<QString, QList<int>>>& fixedModeOffsets() {
    // Built on the first call. Each entry pairs a caption with line offsets relative to the
    // matching line, so "1 line above and 1 line below" is {-1, 0, 1} and "2nd line below" is {2}.
    static const QList<std::pair<QString, QList<int>>> modes = {
        {u"Extract entire line which contains search word"_s, {0}},
        {u"Extract entire line which contains search word and 1 line above"_s, {-1, 0}},
        {u"Extract entire line which contains search word and 2 lines above"_s, {-2, -1, 0}},
        {u"Extract entire line which contains search word and 3 lines above"_s, {-3, -2, -1, 0}},
        {u"Extract entire line which contains search word and 3 lines above and 1 line below"_s,
         {-3, -2, -1, 0, 1}},
        {u"Extract entire line which contains search word and 1 line above and 1 line below"_s,
         {-1, 0, 1}},
        {u"Extract entire line which contains search word and 1 line below"_s, {0, 1}},
        {u"Extract entire line which contains search word and 2 lines below"_s, {0, 1, 2}},
        {u"Extract entire line which contains search word and 3 lines below"_s, {0, 1, 2, 3}},
        {u"Extract 1st line below search word"_s, {1}},
        {u"Extract 2nd line below search word"_s, {2}},
    };
    return modes;
}

// Pieces of documents and words: letters in both cases, blanks, lone and
// paired line breaks, letters outside ASCII whose lower case differs.
const QStringList EightBitPieces = {u"a"_s,      u"A"_s,      u"b"_s,      u"B"_s,      u"k"_s,
                                    u" "_s,      u"\r"_s,     u"\n"_s,     u"\r\n"_s,   u"\r\n"_s,
                                    u"\r\n"_s,   u"\u00C4"_s, u"\u00E4"_s, u"\u0178"_s, u"\u00FF"_s,
                                    u"\u00DF"_s, u"\u0160"_s};
// Characters no 8-bit document holds; the Kelvin sign lowers to k and the
// capital sharp s to the small one.
const QStringList WidePieces = {u"\u212A"_s, u"\u1E9E"_s, u"\u03A9"_s, u"\u03C9"_s, u"\u0130"_s};

// For Linux text: a character outside the 16-bit range, lone line feeds
// after a CR and accented letters in both cases.
const QStringList LinuxPieces = {u"\U0001F600"_s, u"\r\r\n"_s, u"\n"_s, u"\u00E9"_s, u"\u00C9"_s};

// For Linux text, one draw in five takes a Linux piece; otherwise, when wide, one in six takes a
// wide piece; otherwise an 8-bit piece is taken. The paired break is listed three times among the
// 8-bit pieces, so it comes 3 times in 17.
QString randomPiece(QRandomGenerator& random, bool wide, TextFormat format = TextFormat::Windows) {
    if (format == TextFormat::Linux && random.bounded(5) == 0)
        return LinuxPieces.at(random.bounded(LinuxPieces.size()));
    if (wide && random.bounded(6) == 0)
        return WidePieces.at(random.bounded(WidePieces.size()));
    return EightBitPieces.at(random.bounded(EightBitPieces.size()));
}

QString randomText(QRandomGenerator& random, bool wide, int maxPieces,
                   TextFormat format = TextFormat::Windows) {
    QString text;
    // bounded excludes its top, so a text has 0 to maxPieces pieces and may be empty; pieces like
    // "\r\n" or the two-unit emoji make its UTF-16 length larger than its piece count.
    const int pieces = random.bounded(maxPieces + 1);
    for (int index = 0; index < pieces; ++index)
        text += randomPiece(random, wide, format);
    return text;
}

// A document as the engine holds it, with the text the reference reads.
struct HeldDocument {
    // The engine reads document while the reference reads text; for decoded bytes, text is the
    // reference's own decoding, so both sides start from the same characters.
    textquarry::Document document;
    QString text;
};

// The ways a text can reach the engine: as UTF-16 and, where every character
// has a byte, as Windows-1252 bytes; in Linux text also as UTF-8 (with and
// without its mark), and its 8-bit bytes are decoded by the rules (they may
// happen to be UTF-8).
QList<HeldDocument> heldDocuments(const QString& text, TextFormat format) {
    using textquarry::Document;
    // The UTF-16 form comes first and is present for every format.
    QList<HeldDocument> documents{{Document::fromText(text), text}};
    // encode gives no value when any character lacks a Windows-1252 byte, as the Kelvin sign does,
    // so such texts get no 8-bit byte form.
    const std::optional<QByteArray> bytes = textquarry::Windows1252::encode(text);
    const auto addBytes = [&](const QByteArray& fileBytes) {
        // Empty byte arrays are skipped; an empty text is already covered by the UTF-16 form, and
        // the marked UTF-8 form is never empty.
        if (!fileBytes.isEmpty())
            documents.append({textquarry::DecodeDocument(fileBytes, format),
                              Reference::decode(fileBytes, format)});
    };
    if (format == TextFormat::Windows) {
        // Windows bytes are wrapped directly with the original text as the reference's text, and
        // no UTF-8 forms are made for Windows format.
        if (bytes)
            documents.append({Document(Document::Encoding::Windows1252, *bytes), text});
        return documents;
    }
    // Byte forms starting with 0xFF or 0xFE are left out, so a text starting with ÿ is checked in
    // Linux format only as UTF-16 and UTF-8.
    if (bytes && !bytes->isEmpty() && uchar(bytes->front()) != 0xFF &&
        uchar(bytes->front()) != 0xFE)
        addBytes(*bytes);
    const QByteArray utf8 = text.toUtf8();
    // UTF-8 forms are added only when Utf8Check accepts the bytes; the second of them carries the
    // three-byte UTF-8 mark in front.
    if (textquarry::Utf8Check::isValid(utf8.constData(), utf8.size())) {
        addBytes(utf8);
        addBytes("\xEF\xBB\xBF" + utf8);
    }
    return documents;
}

QString randomWord(QRandomGenerator& random, bool wide) {
    QString word;
    // Up to three pieces, then cut to three UTF-16 units, so a word may be empty, and "a" + "\r\n"
    // + "B" becomes "a\r\n".
    const int length = random.bounded(4);
    for (int index = 0; index < length; ++index) {
        // Words never use Linux pieces. Even for 8-bit rows, one piece in twenty may draw from the
        // wide pieces too, which gives words that cannot occur in the text. When wide is true the
        // second draw is skipped, which shifts the random sequence.
        QString piece = randomPiece(random, wide || random.bounded(20) == 0);
        // Mostly letters, so that words often match.
        if ((piece == u"\r\n" || piece == u"\n") && random.bounded(3) != 0)
            piece = u"b"_s;
        word += piece;
    }
    return word.left(3);
}

qint32 randomCount(QRandomGenerator& random) {
    // One draw in twelve each gives the largest and the smallest qint32, otherwise a value from -3
    // to 8, so the above/below window also meets negative and extreme counts.
    switch (random.bounded(12)) {
    case 0:
        return std::numeric_limits<qint32>::max();
    case 1:
        return std::numeric_limits<qint32>::min();
    default:
        return random.bounded(-3, 9);
    }
}

} // namespace

class TestReferenceExtractor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void referenceAgreesWithTheRules();
    void randomDocuments_data();
    void randomDocuments();
    void largeDocumentsAcrossSearchChunks();

private:
    void compareAllModes(const QString& text, const QString& word, bool matchCase, qint32 x,
                         qint32 y, TextFormat format = TextFormat::Windows);
    void compareRows(const QString& text, ExtractionWindow window, const QString& word,
                     bool matchCase, const QStringList& expectedBlocks);
    void compareDocument(const HeldDocument& held, const QString& word, bool matchCase, qint32 x,
                         qint32 y, TextFormat format);
};

void TestReferenceExtractor::referenceAgreesWithTheRules() {
    // The reference itself on the six-line document: "2 lines above".
    const QString text = u"alpha\r\nkey one\r\n\r\nkey two\r\nbeta\r\nkey three"_s;
    QCOMPARE(Reference::extract(text, {-2, -1, 0}, u"key"_s, true),
             (QStringList{u"alpha\r\nkey one\r\n"_s, u"key one\r\nkey two\r\n"_s,
                          u"key two\r\nbeta\r\nkey three\r\n"_s}));
    // The block "a\r\nb\r\n" and an empty block give the rows a, b and one empty row.
    QCOMPARE(Reference::rowsOf({u"a\r\nb\r\n"_s, QString()}),
             (QStringList{u"a"_s, u"b"_s, QString()}));
}

void TestReferenceExtractor::compareRows(const QString& text, ExtractionWindow window,
                                         const QString& word, bool matchCase,
                                         const QStringList& expectedBlocks) {
    // Uses the default format; the same expected rows must come from the UTF-16 document and, for
    // texts that encode, from the Windows-1252 bytes.
    const QStringList expectedRows = Reference::rowsOf(expectedBlocks);
    RowList wideRows;
    ExtractRows(textquarry::Document::fromText(text), window, word, matchCase, wideRows);
    QCOMPARE(wideRows.rows, expectedRows);
    if (const std::optional<QByteArray> bytes = textquarry::Windows1252::encode(text)) {
        RowList byteRows;
        ExtractRows(textquarry::Document(textquarry::Document::Encoding::Windows1252, *bytes),
                    window, word, matchCase, byteRows);
        QCOMPARE(byteRows.rows, expectedRows);
    }
}

void TestReferenceExtractor::compareDocument(const HeldDocument& held, const QString& word,
                                             bool matchCase, qint32 x, qint32 y,
                                             TextFormat format) {
    // QCOMPARE inside the lambda returns only from the lambda, so the loop checks
    // currentTestFailed after each call.
    const auto compare = [&](ExtractionWindow window, const QStringList& blocks) {
        RowList rows;
        ExtractRows(held.document, window, word, matchCase, rows, format);
        QCOMPARE(rows.rows, Reference::rowsOf(blocks));
    };
    for (const auto& [caption, offsets] : fixedModeOffsets()) {
        // An empty optional means the engine lacks the caption, and QVERIFY then fails the test.
        const std::optional<ExtractionWindow> window = FixedWindowForCaption(caption);
        QVERIFY(window);
        compare(*window, Reference::extract(held.text, offsets, word, matchCase, format));
        // Stops at the first failing mode, so the log shows one mismatch.
        if (QTest::currentTestFailed())
            return;
    }
    compare(WindowAboveBelow(x, y),
            Reference::extractAboveBelow(held.text, x, y, word, matchCase, format));
}

void TestReferenceExtractor::compareAllModes(const QString& text, const QString& word,
                                             bool matchCase, qint32 x, qint32 y,
                                             TextFormat format) {
    // Linux text goes through every held form, and the failing form's encoding is logged as a
    // number; Windows text goes through compareRows.
    if (format == TextFormat::Linux) {
        for (const HeldDocument& held : heldDocuments(text, format)) {
            compareDocument(held, word, matchCase, x, y, format);
            if (QTest::currentTestFailed()) {
                qWarning() << "as encoding" << int(held.document.encoding());
                return;
            }
        }
        return;
    }
    for (const auto& [caption, offsets] : fixedModeOffsets()) {
        const QStringList expected = Reference::extract(text, offsets, word, matchCase);
        const std::optional<ExtractionWindow> window = FixedWindowForCaption(caption);
        QVERIFY(window);
        compareRows(text, *window, word, matchCase, expected);
        if (QTest::currentTestFailed())
            return;
    }
    // After the eleven fixed modes, the window of x lines above and y below is checked with the
    // same random counts.
    const QStringList expected = Reference::extractAboveBelow(text, x, y, word, matchCase);
    compareRows(text, WindowAboveBelow(x, y), word, matchCase, expected);
}

void TestReferenceExtractor::randomDocuments_data() {
    QTest::addColumn<bool>("wide");
    QTest::addColumn<int>("maxPieces");
    QTest::addColumn<int>("documents");
    QTest::addColumn<TextFormat>("format");
    // Short texts run in many rounds and longer ones in fewer; maxPieces bounds the pieces per
    // text.
    QTest::newRow("8-bit characters, short") << false << 30 << 1500 << TextFormat::Windows;
    QTest::newRow("8-bit characters, longer") << false << 400 << 300 << TextFormat::Windows;
    QTest::newRow("wide characters, short") << true << 30 << 1500 << TextFormat::Windows;
    QTest::newRow("wide characters, longer") << true << 400 << 300 << TextFormat::Windows;
    QTest::newRow("Linux, 8-bit characters, short") << false << 30 << 1000 << TextFormat::Linux;
    QTest::newRow("Linux, wide characters, short") << true << 30 << 1000 << TextFormat::Linux;
    QTest::newRow("Linux, wide characters, longer") << true << 400 << 200 << TextFormat::Linux;
}

void TestReferenceExtractor::randomDocuments() {
    QFETCH(bool, wide);
    QFETCH(int, maxPieces);
    QFETCH(int, documents);
    QFETCH(TextFormat, format);
    // The seed adds maxPieces, 1 for wide and 7 for Linux to a fixed base. This gives the seven
    // rows the offsets 30, 400, 31, 401, 37, 38 and 408, all distinct, so each row repeats its own
    // sequence.
    QRandomGenerator random(20261208u + quint32(maxPieces) + (wide ? 1u : 0u) +
                            (format == TextFormat::Linux ? 7u : 0u));
    for (int round = 0; round < documents; ++round) {
        const QString text = randomText(random, wide, maxPieces, format);
        const QString word = randomWord(random, wide);
        // Text, word, case and both counts are drawn in this order, so changing the order changes
        // every later round.
        const bool matchCase = random.bounded(2) == 1;
        const qint32 x = randomCount(random);
        const qint32 y = randomCount(random);

        compareAllModes(text, word, matchCase, x, y, format);
        if (QTest::currentTestFailed()) {
            // Text and word are printed as percent-encoded UTF-8, so CR, LF and non-ASCII
            // characters stay readable in the log.
            qWarning().noquote() << "round" << round << "text" << text.toUtf8().toPercentEncoding()
                                 << "word" << word.toUtf8().toPercentEncoding() << "matchCase"
                                 << matchCase << "x" << x << "y" << y;
            return;
        }
    }
}

void TestReferenceExtractor::largeDocumentsAcrossSearchChunks() {
    // Long stretches without the word, so the engine searches many units
    // between hits; the words fall at random places, some across the points
    // where the search pauses to yield.
    QRandomGenerator random(77);
    for (int round = 0; round < 6; ++round) {
        QString text;
        // Lines of 0 to 2,999 x's, each ended by CRLF, are added until the text reaches 200,000
        // UTF-16 units.
        while (text.size() < 200'000) {
            const int lineLength = random.bounded(0, 3000);
            QString line(lineLength, u'x');
            // bounded(lineLength - 3) keeps the three replaced characters inside the line: a line
            // of 5 gets a start of 0 or 1. Lines of 4 or fewer are never changed.
            if (random.bounded(4) == 0 && lineLength > 4)
                line.replace(random.bounded(lineLength - 3), 3, u"\u00C4bA"_s);
            text += line + u"\r\n"_s;
        }
        // Without case, "äBa" must find each "ÄbA"; the next call needs the exact case, and the
        // third word spans a line break.
        compareAllModes(text, u"\u00E4Ba"_s, false, 2, 1);
        compareAllModes(text, u"\u00C4bA"_s, true, 1, 3);
        compareAllModes(text, u"x\r\nx"_s, true, 0, 0);
        // The Kelvin sign has no Windows-1252 byte, so the Linux text gets no 8-bit byte form;
        // without case, "kBa" must find "KbA" written with the Kelvin sign.
        const QString linuxText = QString(text).replace(u"\u00C4bA"_s, u"\u212AbA"_s);
        compareAllModes(linuxText, u"kBa"_s, false, 2, 1, TextFormat::Linux);
        compareAllModes(linuxText, u"x\r\nx"_s, true, 0, 0, TextFormat::Linux);
        // Checked once per round, after all five comparisons.
        if (QTest::currentTestFailed())
            return;
    }
}

QTEST_GUILESS_MAIN(TestReferenceExtractor)
#include "tst_referenceextractor.moc"
