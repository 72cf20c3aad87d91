/*
 * Checks RowStore, which keeps row texts, ticks and origins in shared text buffers, by mirroring
 * random edits in a QStringList and a QList<bool> and comparing each row's text, length and tick.
 * A RowBatch holding rows of boundary lengths is replayed into a RowTable, whose 1-based positions
 * are compared the same way through edits and removals. RowMemory::reservedTextBytes measures the
 * bytes held for texts. It shows that 8-bit text takes one byte a character, that clearing and
 * packing give memory back, and that a failed allocation leaves it unchanged.
 */
#include "engine/rows/RowBatch.h"
#include "engine/rows/RowStore.h"
#include "engine/rows/RowTable.h"
#include "engine/text/Windows1252.h"
#include "support/RowMemory.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QTest>
#include <memory>

using namespace textquarry;

namespace {

QString randomText(QRandomGenerator& random, int maxLength, int widePercent) {
    // Length 0 to maxLength; one draw per row makes the whole row wide or 8-bit.
    const int length = random.bounded(maxLength + 1);
    const bool wide = random.bounded(100) < widePercent;
    QString text(length, Qt::Uninitialized);
    // Wide units run from 0x100 to 0xD0FF, below the surrogate range; 8-bit units run from 0x20 to
    // 0xFF.
    for (QChar& unit : text)
        unit = QChar(wide ? char16_t(0x100 + random.bounded(0xD000))
                          : char16_t(0x20 + random.bounded(0xE0)));
    return text;
}

// Store rows are indexed from 0, and lengths are counted in UTF-16 units.
void compareAll(const RowStore& store, const QStringList& expected, const QList<bool>& checks) {
    QCOMPARE(store.size(), expected.size());
    for (qsizetype row = 0; row < expected.size(); ++row) {
        QCOMPARE(store.text(row), expected.at(row));
        QCOMPARE(store.length(row), expected.at(row).size());
        QCOMPARE(store.checked(row), checks.at(row));
    }
}

// Random characters, so that a text read from a wrong place or cut short
// shows: 8-bit rows of the Windows-1252 bytes from 0x20 up, wide rows of
// characters that have no such byte.
QByteArray randomBytes(QRandomGenerator& random, qsizetype length) {
    QByteArray bytes(length, Qt::Uninitialized);
    // 0x20 plus 0 to 223 covers 0x20 to 0xFF.
    for (char& byte : bytes)
        byte = char(0x20 + random.bounded(0xE0));
    return bytes;
}

QString randomWideText(QRandomGenerator& random, qsizetype length) {
    QString text(length, Qt::Uninitialized);
    // Units from 0x4E00 to 0x9DFF, none of which has a Windows-1252 byte.
    for (QChar& unit : text)
        unit = QChar(char16_t(0x4E00 + random.bounded(0x5000)));
    return text;
}

void compareList(const RowTable& list, const QStringList& expected) {
    QCOMPARE(list.itemCount(), expected.size());
    // List positions run from 1 to itemCount, so position p is expected entry p - 1.
    for (int position = 1; position <= list.itemCount(); ++position) {
        QCOMPARE(list.itemLength(position), expected.at(position - 1).size());
        QCOMPARE(list.itemText(position), expected.at(position - 1));
    }
}

} // namespace

class RowStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void editsMatchAPlainList_data();
    void editsMatchAPlainList();
    void latin1TextsTakeOneByteACharacter();
    void longRowsAndEmptyRows();
    void rowsOfAnyLength_data();
    void rowsOfAnyLength();
    void memoryThatRunsOutChangesNothing();
};

void RowStoreTest::editsMatchAPlainList_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("widePercent");
    QTest::addColumn<int>("edits");

    // Columns: seed, starting rows, longest text, percent of wide rows, edits.
    QTest::newRow("few short rows") << 1u << 20 << 10 << 20 << 200;
    QTest::newRow("Latin-1 only") << 2u << 5'000 << 80 << 0 << 5'000;
    QTest::newRow("wide only") << 3u << 5'000 << 80 << 100 << 5'000;
    // Enough replaced text that the store compacts its buffers several times.
    QTest::newRow("many rewrites") << 4u << 20'000 << 400 << 30 << 120'000;
    // Twelve rows of up to 400,000 units; wide rows above 262,144 units pass 512 KiB and get
    // buffers of their own.
    QTest::newRow("rows in buffers of their own") << 5u << 12 << 400'000 << 50 << 60;
}

void RowStoreTest::editsMatchAPlainList() {
    QFETCH(quint32, seed);
    QFETCH(int, rows);
    QFETCH(int, maxLength);
    QFETCH(int, widePercent);
    QFETCH(int, edits);
    QRandomGenerator random(seed);
    RowStore store;
    QStringList expected;
    QList<bool> checks;

    // The store and the model start with the same rows, all unticked.
    for (int row = 0; row < rows; ++row) {
        expected.append(randomText(random, maxLength, widePercent));
        checks.append(false);
        store.append(expected.last());
    }
    // A copy taken half way keeps the rows as they stood, whatever the
    // store does after it, and takes edits of its own.
    std::unique_ptr<RowStore> copy;
    QStringList copied;
    QList<bool> copiedChecks;
    for (int edit = 0; edit < edits; ++edit) {
        // The copy is made after half of the edits.
        if (edit == edits / 2) {
            copy = std::make_unique<RowStore>(store);
            copied = expected;
            copiedChecks = checks;
        }
        // Choice 0 appends, 1 to 6 replace a text, 7 and 8 toggle a tick, and 9 removes, but only
        // while more than half the starting rows remain; an empty model always appends.
        const int choice = random.bounded(10);
        if (expected.isEmpty() || choice == 0) {
            expected.append(randomText(random, maxLength, widePercent));
            checks.append(false);
            store.append(expected.last());
            continue;
        }
        // A row from 0 to size - 1.
        const auto row = random.bounded(qsizetype(expected.size()));
        if (choice <= 6) {
            expected[row] = randomText(random, maxLength, widePercent);
            store.setText(row, expected.at(row));
        } else if (choice <= 8) {
            checks[row] = !checks.at(row);
            store.setChecked(row, checks.at(row));
        } else if (expected.size() > rows / 2) {
            expected.removeAt(row);
            checks.removeAt(row);
            store.remove(row);
        }
    }

    compareAll(store, expected, checks);
    store.setAllChecked(true);
    compareAll(store, expected, QList<bool>(expected.size(), true));
    // Clearing the original must leave the copy's rows as they stood when it was made, and the
    // copy then takes its own changes.
    store.clear();
    compareAll(*copy, copied, copiedChecks);
    copy->setText(0, u"changed in the copy");
    copied[0] = QStringLiteral("changed in the copy");
    copy->append(u"added to the copy");
    copied.append(QStringLiteral("added to the copy"));
    copiedChecks.append(false);
    compareAll(*copy, copied, copiedChecks);
}

void RowStoreTest::latin1TextsTakeOneByteACharacter() {
    RowStore store;
    const QString line = QStringLiteral("2024-01-01 12:00:00 caf\u00e9 error 17 found"); // 40
    // 40 characters each, é included.
    for (int row = 0; row < 100'000; ++row)
        store.append(line);

    QCOMPARE(store.text(99'999), line);
    // 100,000 rows of 40 characters at one byte each need 4,000,000 bytes. The bound allows 1 MiB
    // more, far below the 8,000,000 that two bytes a character would take.
    QVERIFY(textquarry::test::RowMemory::reservedTextBytes(store) <= 100'000 * 40 + (1 << 20));
}

void RowStoreTest::longRowsAndEmptyRows() {
    RowStore store;
    // 3,000,000 8-bit units and 700,000 wide units, placed around an empty row and a short one.
    const QString huge(3'000'000, u'x');
    const QString wideHuge(700'000, QChar(0x4e2d));
    store.append(QString());
    store.append(huge);
    store.append(u"short");
    store.append(wideHuge);

    QCOMPARE(store.text(0), QString());
    QCOMPARE(store.text(1), huge);
    QCOMPARE(store.text(2), QStringLiteral("short"));
    QCOMPARE(store.text(3), wideHuge);

    // Removing row 1 moves "short" to 1 and the wide row to 2, which is then emptied.
    store.remove(1);
    store.setText(2, QString());
    QCOMPARE(store.text(1), QStringLiteral("short"));
    QCOMPARE(store.text(2), QString());
    store.clear();
    QCOMPARE(store.size(), 0);
    // An empty store holds no text bytes at all.
    QCOMPARE(textquarry::test::RowMemory::reservedTextBytes(store), 0);
}

void RowStoreTest::rowsOfAnyLength_data() {
    QTest::addColumn<qint64>("length");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<int>("shortRowsBefore");

    // The first shared buffer holds 64 KiB.
    QTest::newRow("8-bit 65,535, first") << qint64(65'535) << false << 0;
    // 65,536 exactly fills the first buffer; 65,535 leaves one byte over, and 65,550 does not fit.
    QTest::newRow("8-bit 65,536, first") << qint64(65'536) << false << 0;
    QTest::newRow("8-bit 65,550, first") << qint64(65'550) << false << 0;
    // 65,550 wide units take 131,100 bytes.
    QTest::newRow("wide 65,550, first") << qint64(65'550) << true << 0;
    // A new shared buffer is as large as those before it (128 KiB after
    // these short rows), which can be less than the row it is made for.
    QTest::newRow("8-bit 200,000 after many short rows") << qint64(200'000) << false << 6'000;
    QTest::newRow("wide 100,000 after many short rows") << qint64(100'000) << true << 6'000;
    // Texts above 512 KiB get a buffer of their own.
    QTest::newRow("8-bit 524,288") << qint64(524'288) << false << 3;
    QTest::newRow("8-bit 524,289") << qint64(524'289) << false << 3;
    // 262,144 wide units take 524,288 bytes, the same limit.
    QTest::newRow("wide 262,144") << qint64(262'144) << true << 3;
    QTest::newRow("wide 262,145") << qint64(262'145) << true << 3;
    // A batch keeps rows of a million units and more aside.
    QTest::newRow("8-bit 1,048,575") << qint64(1'048'575) << false << 0;
    // 1,048,576 is 2^20, one past 1,048,575.
    QTest::newRow("8-bit 1,048,576") << qint64(1'048'576) << false << 0;
    QTest::newRow("8-bit 3,000,000 after many short rows") << qint64(3'000'000) << false << 20'000;
    QTest::newRow("wide 1,500,000 after many short rows") << qint64(1'500'000) << true << 20'000;
}

// A long row between short ones goes through a batch into a list, as a search
// hands rows over, and stays whole through the list's edits and through the
// compaction that follows removing many rows.
void RowStoreTest::rowsOfAnyLength() {
    QFETCH(qint64, length);
    QFETCH(bool, wide);
    QFETCH(int, shortRowsBefore);
    // Seeded from the length, so each row repeats its own texts.
    QRandomGenerator random(static_cast<quint32>(length));
    // An 8-bit long row exists both as bytes and as their Windows-1252 decoding; wide rows have no
    // bytes.
    const QByteArray longBytes = wide ? QByteArray() : randomBytes(random, length);
    const QString longRow = wide ? randomWideText(random, length) : Windows1252::decode(longBytes);

    RowBatch batch;
    QStringList expected;
    for (int row = 1; row <= shortRowsBefore; ++row) {
        expected << QStringLiteral("short row %1").arg(row);
        batch.appendRow(expected.last(), row);
    }
    const int longAt = shortRowsBefore + 1;
    if (wide)
        batch.appendRow(longRow, longAt);
    else
        batch.appendWindows1252Row(longBytes, longAt);
    batch.appendRow(QString(), 0); // the empty row that ends a block
    batch.appendWindows1252Row("after", longAt + 1);
    expected << longRow << QString() << QStringLiteral("after");

    RowTable list({QStringLiteral("Results")});
    list.beginDocument(QStringLiteral("document.txt"));
    batch.replay(list, 100);
    compareList(list, expected);
    QCOMPARE(list.itemSourceLine(longAt), qint64(longAt + 100));
    QCOMPARE(list.itemSourceLine(longAt + 1), qint64(0));
    QCOMPARE(list.itemSourceLine(longAt + 2), qint64(longAt + 101));

    // The long row replaces "after"; the long row's own position is set short and back to long;
    // the empty row is removed; and another copy is appended.
    list.setItemText(longAt + 2, longRow);
    list.setItemText(longAt, u"short now");
    list.setItemText(longAt, longRow);
    list.removeItem(longAt + 1);
    list.appendItem(longRow);
    // The model follows the same order: index longAt + 1 holds "after" and is set before removing
    // index longAt shifts it.
    expected[longAt + 1] = longRow;
    expected.removeAt(longAt);
    expected << longRow;
    // With short rows present, removing position 1 shifts every row up by one.
    if (shortRowsBefore > 0) {
        list.removeItem(1);
        expected.removeFirst();
    }
    compareList(list, expected);

    // Rows removed from the end leave enough waste that the shared buffers
    // are packed again.
    const QString filler(400'000, u'f');
    for (int row = 0; row < 25; ++row)
        list.appendItem(filler);
    const qsizetype withFiller = textquarry::test::RowMemory::reservedTextBytes(list);
    // Removes the positions from expected.size() + 1 to the end, which are exactly the filler
    // rows.
    list.removeItemsFrom(int(expected.size()) + 1);
    // Fewer bytes must be reserved after the removal, and every kept row must still read back
    // whole.
    QVERIFY(textquarry::test::RowMemory::reservedTextBytes(list) < withFiller);
    compareList(list, expected);
}

void RowStoreTest::memoryThatRunsOutChangesNothing() {
    RowStore store;
    const QString ownBuffer(600'000, u'o');
    store.append(u"short");
    store.append(ownBuffer, {0, 7});
    // The bytes reserved before the failed append, compared below.
    const qsizetype reserved = textquarry::test::RowMemory::reservedTextBytes(store);

    // No system maps 2^60 bytes: the row's buffer cannot be had, and its
    // bytes are never read.
    const char byte = 'x';
    // The view claims 2^60 bytes over a single byte.
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc,
                             store.appendWindows1252(QByteArrayView(&byte, qsizetype(1) << 60)));

    // After the throw, the store keeps its two rows, its reserved bytes and its texts.
    QCOMPARE(store.size(), 2);
    QCOMPARE(textquarry::test::RowMemory::reservedTextBytes(store), reserved);
    QCOMPARE(store.text(0), QStringLiteral("short"));
    QCOMPARE(store.text(1), ownBuffer);
    store.append(u"next", {0, 9});
    QCOMPARE(store.text(2), QStringLiteral("next"));
    QCOMPARE(store.origin(2).line, qint64(9));
}

QTEST_GUILESS_MAIN(RowStoreTest)
#include "tst_rowstore.moc"
