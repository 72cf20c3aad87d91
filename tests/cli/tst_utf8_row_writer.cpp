/*
 * Checks that Utf8RowWriter turns each QString row into UTF-8 followed by a chosen terminator byte
 * and writes it to a QIODevice through a buffer of a given size. Each test opens a QBuffer over a
 * QByteArray, feeds rows with appendRow and calls finish before looking at the bytes, so anything
 * the writer still holds reaches the device first. The data-driven cases cover empty rows, a NUL
 * terminator, surrogate pairs and unpaired surrogates. A second set builds long rows of
 * mixed-width characters against small buffers, and a last case expects finish to throw
 * OutputError when the device refuses writes.
 */
#include "cli/Utf8RowWriter.h"

#include <QBuffer>
#include <QTest>

using namespace textquarry;

using textquarry::cli::OutputError;
using textquarry::cli::Utf8RowWriter;

class TestUtf8RowWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void encodesRows_data();
    void encodesRows();
    void longRowsCrossTheBuffer_data();
    void longRowsCrossTheBuffer();
    void refusedOutputThrows();
};

void TestUtf8RowWriter::encodesRows_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<char>("terminator");
    QTest::addColumn<qsizetype>("bufferSize");
    QTest::addColumn<QByteArray>("expected");

    const QString smile = QString::fromUcs4(U"\U0001F600");
    // An empty QString row still writes its terminator, so the three rows give three line feeds,
    // two of them adjacent.
    QTest::newRow("ascii rows and an empty one")
        << QStringList{QStringLiteral("alpha"), QString(), QStringLiteral("beta")} << '\n'
        << qsizetype(1024) << QByteArray("alpha\n\nbeta\n");
    QTest::newRow("latin-1 and euro")
        << QStringList{QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC")} << '\n'
        << qsizetype(1024) << QByteArray("caf\xC3\xA9 \xE2\x82\xAC\n");
    // With NUL as the terminator a line feed inside a row is plain data; the empty second row adds
    // only its NUL. The explicit length of 5 is needed because the literal itself contains NULs.
    QTest::newRow("NUL terminator keeps line feeds inside rows")
        << QStringList{QStringLiteral("a\nb"), QString()} << '\0' << qsizetype(1024)
        << QByteArray("a\nb\0\0", 5);
    // The expected bytes hold the pair as one four-byte UTF-8 sequence, so cutting the row into
    // buffer-sized pieces must never part the high half from the low half.
    QTest::newRow("surrogate pair at a piece boundary")
        << QStringList{QStringLiteral("abc") + smile + QStringLiteral("de")} << '\n'
        << qsizetype(12)
        << QByteArray("abc\xF0\x9F\x98\x80"
                      "de\n");
    // A high surrogate with nothing after it in its row becomes U+FFFD, written as EF BF BD. It
    // neither reaches into the next row nor swallows the terminator.
    QTest::newRow("lone high surrogate ends a row")
        << QStringList{QString(QChar(0xD83D)), QStringLiteral("x")} << '\n'
        << qsizetype(1024) << QByteArray("\xEF\xBF\xBD\nx\n");
    // A low surrogate with no high one before it is replaced in the same way.
    QTest::newRow("lone low surrogate") << QStringList{QStringLiteral("a") + QChar(0xDE00)} << '\n'
                                        << qsizetype(1024) << QByteArray("a\xEF\xBF\xBD\n");
}

void TestUtf8RowWriter::encodesRows() {
    QFETCH(QStringList, rows);
    QFETCH(char, terminator);
    QFETCH(qsizetype, bufferSize);
    QFETCH(QByteArray, expected);

    QByteArray bytes;
    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::WriteOnly));
    Utf8RowWriter writer(device, terminator, bufferSize);
    for (const QString& row : rows)
        writer.appendRow(row, 0);
    writer.finish();
    QCOMPARE(bytes, expected);
    // rowCount counts every appended row, the empty one included.
    QCOMPARE(writer.rowCount(), rows.size());
}

void TestUtf8RowWriter::longRowsCrossTheBuffer_data() {
    QTest::addColumn<qsizetype>("bufferSize");
    QTest::addColumn<int>("rowLength");
    QTest::addColumn<int>("rowCount");

    QTest::newRow("rows far longer than the buffer") << qsizetype(64) << 1000 << 5;
    QTest::newRow("many short rows fill it often") << qsizetype(100) << 7 << 2000;
    QTest::newRow("rows of exactly a piece") << qsizetype(30) << 10 << 50;
}

void TestUtf8RowWriter::longRowsCrossTheBuffer() {
    QFETCH(qsizetype, bufferSize);
    QFETCH(int, rowLength);
    QFETCH(int, rowCount);

    // Mixed one-, two-, three- and four-byte characters.
    const QStringList characters =
        QString::fromUtf8("a Z \xC3\xA9 \xD0\xB6 \xE6\x97\xA5 \xF0\x9F\x98\x80")
            .split(QLatin1Char(' '));
    QByteArray bytes;
    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::WriteOnly));
    Utf8RowWriter writer(device, '\n', bufferSize);
    QByteArray expected;
    // Each row starts at a different character (i begins at r), so the multi-byte characters fall
    // at shifting offsets against the buffer's edge.
    for (int r = 0; r < rowCount; ++r) {
        QString row;
        // The loop stops once the row reaches rowLength UTF-16 units, so a final surrogate-pair
        // character can leave the row one unit longer.
        for (int i = r; row.size() < rowLength; ++i)
            row += characters.at(i % characters.size());
        writer.appendRow(row, 0);
        expected += row.toUtf8() + '\n';
    }
    writer.finish();
    // The size check reports a lost or repeated byte as a count; the full comparison then catches
    // bytes that differ at equal length.
    QCOMPARE(bytes.size(), expected.size());
    QVERIFY(bytes == expected);
}

void TestUtf8RowWriter::refusedOutputThrows() {
    QBuffer device;
    // A QBuffer opened read-only refuses writes.
    QVERIFY(device.open(QIODevice::ReadOnly));
    Utf8RowWriter writer(device, '\n', 64);
    // The test needs this call not to throw, so the error has to come from finish.
    writer.appendRow(QStringLiteral("row"), 0);
    QVERIFY_THROWS_EXCEPTION(OutputError, writer.finish());
}

QTEST_GUILESS_MAIN(TestUtf8RowWriter)
#include "tst_utf8_row_writer.moc"
