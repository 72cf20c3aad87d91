/*
 * Tests ReadDocument, FileExists and the Windows1252 codec against files written into a fresh
 * temporary folder for each test. In the default format, files starting FF FE, FE FF or even FF
 * followed by text come back as little-endian UTF-16, and other files are decoded one byte per
 * character as Windows-1252. With TextFormat::Linux, valid UTF-8 is read as UTF-8 without its
 * mark, and any invalid sequence sends the whole file to Windows-1252. The empty cases differ: a
 * zero-byte file reads as the text "empty file", a missing path reads as empty text, and an
 * existing but unreadable path throws a Failure by the time its text is taken. Several tests pass
 * the Document straight to ExtractState::ExtractRows to show how these texts are searched.
 */
#include "engine/search/Extractors.h"
#include "engine/system/Failure.h"
#include "engine/text/DocumentReader.h"
#include "engine/text/Windows1252.h"
#include "support/RowList.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using namespace textquarry;
using textquarry::test::RowList;

using namespace Qt::StringLiterals;
using textquarry::Document;

namespace {

// The units as they are; a leading U+FFFE is not taken for a swapped mark.
QString fromUnits(std::initializer_list<char16_t> units) {
    // QChar holds a single 16-bit unit, so the char16_t array can be viewed as QChar data and
    // copied unit for unit.
    return QString(reinterpret_cast<const QChar*>(units.begin()), qsizetype(units.size()));
}

} // namespace

class TestDocumentReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void readsFileContent_data();
    void readsFileContent();
    void readsLinuxText_data();
    void readsLinuxText();
    void missingPathGivesEmptyText();
    void markAtStartStillMatches();
    void zeroLengthFileMatchesItsStandInText();
    void folderExistsButCannotBeRead();
    void unreadableFileThrows();
    void fileExistsNeverFails_data();
    void fileExistsNeverFails();
    void decodesEveryByteAsTheCodePage();
    void encodesBackExactlyTheCodePage();
    void documentFromTextIsUtf16();

private:
    QString writeFile(const QString& name, const QByteArray& bytes);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDocumentReader::init() {
    // init runs before every test function, so each test gets an empty folder. Reassigning the
    // unique_ptr destroys the previous QTemporaryDir, which removes its folder.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestDocumentReader::writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir->filePath(name);
    QFile file(path);
    // QVERIFY cannot be used in a function that returns a QString, so a failed write ends the
    // whole run with qFatal.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestDocumentReader::readsFileContent_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf16");
    QTest::addColumn<QString>("text");

    // A zero-byte file is read as the text "empty file", not as empty text;
    // zeroLengthFileMatchesItsStandInText relies on this.
    QTest::newRow("zero bytes") << QByteArray() << false << u"empty file"_s;
    QTest::newRow("plain text") << QByteArray("one\r\ntwo") << false << u"one\r\ntwo"_s;
    QTest::newRow("UTF-16 with mark FF FE")
        << QByteArray("\xFF\xFEk\0e\0y\0\r\0\n\0", 12) << true << u"\uFEFFkey\r\n"_s;
    // FE FF is not taken as big-endian. Pairs are still read low byte first, so the mark comes
    // back as 0xFFFE and 'a' as 0x6100.
    QTest::newRow("big-endian mark FE FF is read byte-swapped")
        << QByteArray("\xFE\xFF\0a\0b", 6) << true << fromUnits({0xFFFE, 0x6100, 0x6200});
    // A leading 0xFF alone is enough for UTF-16: the six bytes pair into three units, and 0xFF
    // then 'y' gives 0x79FF.
    QTest::newRow("8-bit text starting with y diaeresis is read as UTF-16")
        << QByteArray("\xFFyes\r\n") << true << fromUnits({0x79FF, 0x7365, 0x0A0D});
    // Of five bytes, the mark and "a" use four; the last byte cannot form a unit and is dropped,
    // so "b" never appears.
    QTest::newRow("odd final byte forms no character") << QByteArray("\xFF\xFE"
                                                                     "a\0b",
                                                                     5)
                                                       << true << u"\uFEFFa"_s;
    QTest::newRow("only the first byte decides")
        << QByteArray("a\xFF\xFE") << false << u"a\u00FF\u00FE"_s;
    // The default format has no UTF-8 detection. Each byte of a multi-byte sequence, the three
    // mark bytes included, becomes its own Windows-1252 character.
    QTest::newRow("UTF-8 decoded byte by byte, mark included")
        << QByteArray("\xEF\xBB\xBF\xC3\x84rger") << false
        << u"\u00EF\u00BB\u00BF\u00C3\u201Erger"_s;
    QTest::newRow("line feeds alone are kept") << QByteArray("a\nb\nc") << false << u"a\nb\nc"_s;
    // These five bytes have no Windows-1252 character and map to the code point of the same value,
    // so decoding stays one character per byte across all 256 values.
    QTest::newRow("five undefined bytes keep their values")
        << QByteArray("\x81\x8D\x8F\x90\x9D") << false << u"\u0081\u008D\u008F\u0090\u009D"_s;
    QTest::newRow("euro and typographic quotes")
        << QByteArray("\x80\x93q\x94\x9F") << false << u"\u20AC\u201Cq\u201D\u0178"_s;
    // fromUtf16 with the explicit length 4 keeps the NULs in the expected string, so the text read
    // must not stop at the first NUL.
    QTest::newRow("NUL bytes are ordinary characters")
        << QByteArray("a\0\0b", 4) << false << QString::fromUtf16(u"a\0\0b", 4);
}

void TestDocumentReader::readsFileContent() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf16);
    QFETCH(QString, text);
    const QString path = writeFile(u"input.txt"_s, bytes);
    QCOMPARE(textquarry::ReadDocument(path).text(), text);
    const Document document = textquarry::ReadDocument(path);
    QCOMPARE(document.encoding(),
             utf16 ? Document::Encoding::Utf16LE : Document::Encoding::Windows1252);
    // size() is compared with the text's length, so for UTF-16 it counts 16-bit units, not file
    // bytes: the 12-byte marked file has size 6, and the zero-byte file has size 10 from "empty
    // file".
    QCOMPARE(document.size(), text.size());
    // Reading again gives the same: nothing stayed open or changed.
    QCOMPARE(textquarry::ReadDocument(path).text(), text);
}

void TestDocumentReader::readsLinuxText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("text");
    const int utf8 = int(Document::Encoding::Utf8);
    const int windows1252 = int(Document::Encoding::Windows1252);
    QTest::newRow("UTF-8 letters") << QByteArray("caf\xC3\xA9\n") << utf8 << u"caf\u00E9\n"_s;
    QTest::newRow("UTF-8 mark is no part of the text")
        << QByteArray("\xEF\xBB\xBF\xC3\x84rger") << utf8 << u"\u00C4rger"_s;
    QTest::newRow("a mark alone leaves no text") << QByteArray("\xEF\xBB\xBF") << utf8 << QString();
    QTest::newRow("ASCII is UTF-8") << QByteArray("a\r\nb") << utf8 << u"a\r\nb"_s;
    // The earlier two bytes are valid UTF-8, but one invalid byte elsewhere makes the whole file
    // Windows-1252, so they are decoded byte by byte too.
    QTest::newRow("one byte that is no UTF-8 makes the file Windows-1252")
        << QByteArray("caf\xC3\xA9 caf\xE9") << windows1252 << u"caf\u00C3\u00A9 caf\u00E9"_s;
    // A multi-byte sequence cut short by the end of the file counts as invalid in the same way.
    QTest::newRow("a sequence cut at the end")
        << QByteArray("ok\xE2\x82") << windows1252 << u"ok\u00E2\u201A"_s;
    // The Linux format still reads a file starting FF FE as UTF-16 and keeps that mark in the
    // text, unlike the UTF-8 mark.
    QTest::newRow("FF FE is UTF-16 as in Windows text")
        << QByteArray("\xFF\xFEk\0\n\0", 6) << int(Document::Encoding::Utf16LE) << u"\uFEFFk\n"_s;
}

void TestDocumentReader::readsLinuxText() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(QString, text);
    const QString path = writeFile(u"input.txt"_s, bytes);
    const Document document = textquarry::ReadDocument(path, TextFormat::Linux);
    QCOMPARE(int(document.encoding()), encoding);
    QCOMPARE(document.text(), text);
}

void TestDocumentReader::missingPathGivesEmptyText() {
    const QString path = m_dir->filePath(u"absent.txt"_s);
    QVERIFY(!textquarry::FileExists(path));
    // A missing path gives empty text, unlike the "empty file" text of a zero-byte file.
    QCOMPARE(textquarry::ReadDocument(path).text(), QString());
    QVERIFY(textquarry::ReadDocument(path).isEmpty());
    RowList rows;
    // Even with an empty search word, the empty document yields no rows.
    ExtractState::ExtractRows(textquarry::ReadDocument(path), ExtractState::Window::EntireLine,
                              QString(), false, rows);
    QCOMPARE(rows.rows, QStringList());
}

void TestDocumentReader::markAtStartStillMatches() {
    // The file holds the mark, "key ", CR LF and "z" as UTF-16 units.
    const QString path =
        writeFile(u"marked.txt"_s, QByteArray("\xFF\xFEk\0e\0y\0 \0\r\0\n\0z\0", 14));
    RowList rows;
    ExtractState::ExtractRows(textquarry::ReadDocument(path), ExtractState::Window::EntireLine,
                              u"key"_s, true, rows);
    // The mark stays as the text's first character, so the matching row begins with U+FEFF, and
    // the empty row closes the block.
    QCOMPARE(rows.rows, (QStringList{u"\uFEFFkey "_s, QString()}));
}

void TestDocumentReader::zeroLengthFileMatchesItsStandInText() {
    const QString path = writeFile(u"empty.txt"_s, QByteArray());
    RowList rows;
    ExtractState::ExtractRows(textquarry::ReadDocument(path), ExtractState::Window::EntireLine,
                              u"file"_s, true, rows);
    // Because a zero-byte file reads as "empty file", a search for "file" finds one row.
    QCOMPARE(rows.rows, (QStringList{u"empty file"_s, QString()}));
}

void TestDocumentReader::folderExistsButCannotBeRead() {
    const QString folder = m_dir->filePath(u"folder"_s);
    QVERIFY(QDir().mkdir(folder));
    // A folder counts as existing for FileExists even though reading it fails.
    QVERIFY(textquarry::FileExists(folder));
    try {
        textquarry::ReadDocument(folder).text();
        QFAIL("reading a folder must fail");
    } catch (const textquarry::Failure& failure) {
        // The description must name the path in native separators; on failure the description
        // itself is printed.
        QVERIFY2(failure.description().contains(QDir::toNativeSeparators(folder)),
                 qPrintable(failure.description()));
    }
}

void TestDocumentReader::unreadableFileThrows() {
    const QString path = writeFile(u"locked.txt"_s, QByteArray("secret"));
    // Only the owner's write permission is left. A user who can read regardless is detected by the
    // probe, and the test is skipped for that user.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    QFile probe(path);
    if (probe.open(QIODevice::ReadOnly))
        QSKIP("this user reads files whatever their permissions");
    QVERIFY(textquarry::FileExists(path));
    QVERIFY_THROWS_EXCEPTION(textquarry::Failure, textquarry::ReadDocument(path).text());
}

void TestDocumentReader::fileExistsNeverFails_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("exists");
    // An empty path and one with an embedded NUL give false instead of an error.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("NUL inside") << QString::fromUtf16(u"/tmp\0x", 6) << false;
    QTest::newRow("missing folder") << u"/no/such/folder/file.txt"_s << false;
    QTest::newRow("root") << QDir::rootPath() << true;
}

void TestDocumentReader::fileExistsNeverFails() {
    QFETCH(QString, path);
    QFETCH(bool, exists);
    QCOMPARE(textquarry::FileExists(path), exists);
}

void TestDocumentReader::decodesEveryByteAsTheCodePage() {
    // Qt::Uninitialized skips filling, since the loop sets all 256 bytes.
    QByteArray all(256, Qt::Uninitialized);
    for (int byte = 0; byte < 256; ++byte)
        all[byte] = char(byte);
    const QString decoded = textquarry::Windows1252::decode(all);
    // The size check runs even when the reference decoder is missing: there is exactly one
    // character per byte.
    QCOMPARE(decoded.size(), 256);
    QStringDecoder reference("windows-1252");
    if (!reference.isValid())
        QSKIP("no Windows-1252 decoder in this Qt build");
    QCOMPARE(decoded, QString(reference.decode(all)));
}

void TestDocumentReader::encodesBackExactlyTheCodePage() {
    for (int byte = 0; byte < 256; ++byte) {
        // Each byte is decoded with toUnicode and must encode back to that same single byte, which
        // makes the mapping a round trip in both directions.
        const QString character(QChar(textquarry::Windows1252::toUnicode(uchar(byte))));
        QCOMPARE(textquarry::Windows1252::encode(character),
                 std::optional(QByteArray(1, char(byte))));
    }
    // U+0080 has no byte in this code page, because 0x80 decodes to the euro sign. An Omega
    // anywhere in the text makes encode return nullopt for the whole string, not just that
    // character.
    QCOMPARE(textquarry::Windows1252::encode(u"\u0080"_s), std::nullopt);
    QCOMPARE(textquarry::Windows1252::encode(u"a\u03A9"_s), std::nullopt);
}

void TestDocumentReader::documentFromTextIsUtf16() {
    const QString text = u"\u03A9 and \u212A"_s;
    const Document document = Document::fromText(text);
    QCOMPARE(document.encoding(), Document::Encoding::Utf16LE);
    // fromText stores the text as UTF-16LE, and utf16View must show exactly its units.
    QCOMPARE(document.utf16View(), QStringView(text));
    QCOMPARE(document.text(), text);
    // Bytes at an odd address are still viewed as whole units.
    const QByteArray shifted = QByteArray("x") + document.bytes();
    // fromRawData does not copy, so the Document's data starts at an odd address inside shifted,
    // and shifted must outlive copy.
    const Document copy(Document::Encoding::Utf16LE,
                        QByteArray::fromRawData(shifted.constData() + 1, shifted.size() - 1));
    QCOMPARE(copy.text(), text);
}

QTEST_GUILESS_MAIN(TestDocumentReader)
#include "tst_documentreader.moc"
