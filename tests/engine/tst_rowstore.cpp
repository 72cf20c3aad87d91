#include "engine/RowStore.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QTest>

using namespace textquarry;

namespace {

QString randomText(QRandomGenerator& random, int maxLength, int widePercent) {
    const int length = random.bounded(maxLength + 1);
    const bool wide = random.bounded(100) < widePercent;
    QString text(length, Qt::Uninitialized);
    for (QChar& unit : text)
        unit = QChar(wide ? char16_t(0x100 + random.bounded(0xD000))
                          : char16_t(0x20 + random.bounded(0xE0)));
    return text;
}

void compareAll(const RowStore& store, const QStringList& expected, const QList<bool>& checks) {
    QCOMPARE(store.size(), expected.size());
    for (qsizetype row = 0; row < expected.size(); ++row) {
        QCOMPARE(store.text(row), expected.at(row));
        QCOMPARE(store.length(row), expected.at(row).size());
        QCOMPARE(store.checked(row), checks.at(row));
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
};

void RowStoreTest::editsMatchAPlainList_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("widePercent");
    QTest::addColumn<int>("edits");

    QTest::newRow("few short rows") << 1u << 20 << 10 << 20 << 200;
    QTest::newRow("Latin-1 only") << 2u << 5'000 << 80 << 0 << 5'000;
    QTest::newRow("wide only") << 3u << 5'000 << 80 << 100 << 5'000;
    // Enough replaced text that the store compacts its buffers several times.
    QTest::newRow("many rewrites") << 4u << 20'000 << 400 << 30 << 120'000;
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

    for (int row = 0; row < rows; ++row) {
        expected.append(randomText(random, maxLength, widePercent));
        checks.append(false);
        store.append(expected.last());
    }
    for (int edit = 0; edit < edits; ++edit) {
        const int choice = random.bounded(10);
        if (expected.isEmpty() || choice == 0) {
            expected.append(randomText(random, maxLength, widePercent));
            checks.append(false);
            store.append(expected.last());
            continue;
        }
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
}

void RowStoreTest::latin1TextsTakeOneByteACharacter() {
    RowStore store;
    const QString line = QStringLiteral("2024-01-01 12:00:00 caf\u00e9 error 17 found"); // 40
    for (int row = 0; row < 100'000; ++row)
        store.append(line);

    QCOMPARE(store.text(99'999), line);
    QVERIFY(store.reservedTextBytes() <= 100'000 * 40 + (1 << 20));
}

void RowStoreTest::longRowsAndEmptyRows() {
    RowStore store;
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

    store.remove(1);
    store.setText(2, QString());
    QCOMPARE(store.text(1), QStringLiteral("short"));
    QCOMPARE(store.text(2), QString());
    store.clear();
    QCOMPARE(store.size(), 0);
    QCOMPARE(store.reservedTextBytes(), 0);
}

QTEST_GUILESS_MAIN(RowStoreTest)
#include "tst_rowstore.moc"
