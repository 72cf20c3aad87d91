// Telling UTF-8 from other 8-bit text: the whole file decides, and a file
// checked in parts (on threads, a chunk at a time) gets the same answer as
// when it is checked whole, wherever a part or chunk boundary cuts a
// sequence.
#include "engine/search/FileText.h"
#include "engine/system/Failure.h"
#include "engine/text/Utf8Check.h"
#include "engine/text/Utf8Lookout.h"
#include "support/FaultyFiles.h"
#include "support/ReferenceExtractor.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace textquarry;

namespace {

// Checks [from, to) of bytes with the lookout, fed as a stretch's reads feed
// it: each read starts up to two bytes before the first byte not seen yet.
bool lookedAt(const QByteArray& bytes, qsizetype from, qsizetype to, qsizetype piece) {
    const qsizetype size = bytes.size();
    const qsizetype before = std::min<qsizetype>(from, 3);
    Utf8Lookout lookout;
    lookout.start(
        std::min<qsizetype>(
            from + Utf8Check::continuedBytes(bytes.constData() + from - before, before), to),
        to);
    try {
        while (lookout.unfinished()) {
            const qsizetype unseen = lookout.nextUnseen();
            if (unseen >= size) {
                lookout.documentEnds();
                break;
            }
            const qsizetype at = std::max<qsizetype>(unseen - piece % 3, 0);
            lookout.look(at, bytes.constData() + at, std::min(unseen - at + piece, size - at));
        }
        return true;
    } catch (const NotUtf8&) {
        return false;
    }
}

} // namespace

class TestUtf8Check : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wholeAndInParts_data();
    void wholeAndInParts();
    void agreesWithThePlainDefinition_data();
    void agreesWithThePlainDefinition();
    void fileThatFailsWhileChecked_data();
    void fileThatFailsWhileChecked();
};

void TestUtf8Check::wholeAndInParts_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("ASCII") << QByteArray("plain text\r\n") << true;
    QTest::newRow("two-byte letters") << QByteArray("caf\xC3\xA9 M\xC3\xBCller") << true;
    QTest::newRow("mark, then text") << QByteArray("\xEF\xBB\xBF"
                                                   "caf\xC3\xA9")
                                     << true;
    QTest::newRow("four-byte character") << QByteArray("a\xF0\x9F\x98\x80z") << true;
    QTest::newRow("highest value U+10FFFF") << QByteArray("\xF4\x8F\xBF\xBF") << true;
    QTest::newRow("noncharacter U+FFFE is a value") << QByteArray("\xEF\xBF\xBE") << true;
    QTest::newRow("Windows-1252 letter") << QByteArray("caf\xE9 ok") << false;
    QTest::newRow("lead byte at the end") << QByteArray("caf\xC3") << false;
    QTest::newRow("stray continuation byte") << QByteArray("ab\x80"
                                                           "cd")
                                             << false;
    QTest::newRow("continuation at the start") << QByteArray("\xA9"
                                                             "abc")
                                               << false;
    QTest::newRow("overlong two bytes") << QByteArray("\xC0\x80") << false;
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << false;
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("five continuation bytes") << QByteArray("\xF0\x9F\x98\x80\x80"
                                                           "a")
                                             << false;
    QTest::newRow("long ASCII run, then a bad byte")
        << QByteArray(200, 'x') + QByteArray("\xFF") + QByteArray(70, 'y') << false;
    QTest::newRow("long run of letters") << QByteArray("\xC3\xA9").repeated(90) << true;
    // Plain registers of 32 bytes after one that ends in a sequence.
    QTest::newRow("sequence ends a register, ASCII follows")
        << QByteArray(61, 'x') + "\xE2\x82\xAC" + QByteArray(70, 'y') << true;
    QTest::newRow("sequence cut at a register's end, ASCII follows")
        << QByteArray(62, 'x') + "\xE2\x82" + QByteArray(70, 'y') << false;
    QTest::newRow("four-byte lead ends a register, ASCII follows")
        << QByteArray(63, 'x') + "\xF0" + QByteArray(70, 'y') << false;
}

void TestUtf8Check::wholeAndInParts() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    const qsizetype size = bytes.size();
    QCOMPARE(Utf8Check::isValid(bytes.constData(), size), utf8);
    // Two parts, cut at every place.
    for (qsizetype cut = 0; cut <= size; ++cut) {
        const bool parts = Utf8Check::sequencesValid(bytes.constData(), 0, cut, size) &&
                           Utf8Check::sequencesValid(bytes.constData(), cut, size, size);
        if (parts != utf8)
            QFAIL(qPrintable(QStringLiteral("cut at %1").arg(cut)));
    }
    // The file, a few bytes at a time, in parts on threads.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("text.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    for (const qint64 chunk : {1, 2, 3, 5, 64}) {
        OpenedFile opened = FileOpener::system()->open(path);
        QVERIFY(opened.file);
        QCOMPARE(RestIsUtf8(*opened.file, 0, size, path, {}, chunk, 4), utf8);
    }
    // Two stretches checked as they are read, in reads of a few bytes that
    // overlap what was seen already.
    for (qsizetype cut = 0; cut <= size; ++cut) {
        for (const qsizetype piece : {1, 2, 3, 5, 64}) {
            const bool looked = lookedAt(bytes, 0, cut, piece) && lookedAt(bytes, cut, size, piece);
            if (looked != utf8)
                QFAIL(
                    qPrintable(QStringLiteral("cut at %1, read %2 at a time").arg(cut).arg(piece)));
        }
    }
}

void TestUtf8Check::agreesWithThePlainDefinition_data() {
    QTest::addColumn<int>("changes"); // bytes set at random in valid text
    QTest::addColumn<int>("texts");
    QTest::newRow("valid text") << 0 << 300;
    QTest::newRow("one byte changed") << 1 << 1500;
    QTest::newRow("a few bytes changed") << 4 << 600;
}

void TestUtf8Check::agreesWithThePlainDefinition() {
    // Long enough for whole registers of 32 bytes, with sequences of every
    // length, and errors anywhere in or across them.
    QFETCH(int, changes);
    QFETCH(int, texts);
    const QStringList pieces{QStringLiteral("a"),          QStringLiteral(" "),
                             QStringLiteral("\u00e9"),     QStringLiteral("\u20ac"),
                             QStringLiteral("\U0001F600"), QStringLiteral("\uFFFD"),
                             QStringLiteral("\u07FF"),     QStringLiteral("\U0010FFFF")};
    const QList<uchar> bytes{0x80, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEF,
                             0xF0, 0xF4, 0xF5, 0xFF, 0xA0, 0x9F, 0x90, 0x8F, 0x41};
    QRandomGenerator random(4242u + quint32(changes));
    for (int round = 0; round < texts; ++round) {
        QString text;
        const int count = random.bounded(20, 160);
        for (int index = 0; index < count; ++index)
            text += pieces.at(random.bounded(pieces.size()));
        QByteArray utf8 = text.toUtf8();
        for (int change = 0; change < changes; ++change)
            utf8[random.bounded(utf8.size())] = char(bytes.at(random.bounded(bytes.size())));
        const bool valid = Reference::isUtf8(utf8);
        if (Utf8Check::isValid(utf8.constData(), utf8.size()) != valid)
            QFAIL(qPrintable(
                QStringLiteral("round %1: %2").arg(round).arg(QString::fromLatin1(utf8.toHex()))));
    }
}

void TestUtf8Check::fileThatFailsWhileChecked_data() {
    QTest::addColumn<bool>("readFails");
    QTest::newRow("a read fails") << true;
    QTest::newRow("the file comes up short") << false;
}

void TestUtf8Check::fileThatFailsWhileChecked() {
    // Checking reads the whole file: its failures are the file's.
    QFETCH(bool, readFails);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("text.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("caf\xC3\xA9\n").repeated(40));
    file.close();
    test::FaultyFiles files;
    if (readFails)
        files.failReads(path, 100);
    else
        files.cutShort(path, 100);
    OpenedFile opened = files.open(path);
    QVERIFY(opened.file);
    QVERIFY_THROWS_EXCEPTION(Failure, RestIsUtf8(*opened.file, 0, 240, path, {}, 16, 64));
}

QTEST_GUILESS_MAIN(TestUtf8Check)
#include "tst_utf8check.moc"
