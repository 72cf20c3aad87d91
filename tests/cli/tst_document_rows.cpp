/*
 * Checks that cli::Utf8RowWriter, fed by ExtractState::ExtractRows, writes the same bytes as a
 * plain sink that encodes each row with toUtf8 and a line feed. Documents are built from raw bytes
 * as Windows-1252, so each byte becomes one character and the UTF-8 output can be predicted byte
 * for byte. The fixed cases check single characters. A seeded random test runs 400 documents
 * through every fixed mode window and one random above/below window, with writer buffers small
 * enough that rows cross buffer boundaries.
 */
#include "cli/Utf8RowWriter.h"
#include "engine/search/Extractors.h"
#include "support/ModeWindows.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTest>

using namespace textquarry;

using ExtractState::ExtractionWindow;

namespace {

// The rows the engine hands to any sink, encoded the plain way.
class EncodingSink final : public ExtractState::RowSink {
public:
    // The second argument is ignored; only the text and a line feed are kept.
    void appendRow(QStringView row, qint64) override { m_bytes += row.toUtf8() + '\n'; }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// The writer writes through a QBuffer into a QByteArray, so the test sees exactly what reached the
// device. bufferSize goes straight to the writer.
QByteArray writtenRows(const textquarry::Document& document, ExtractionWindow window,
                       const QString& word, bool matchCase, qsizetype bufferSize) {
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    textquarry::cli::Utf8RowWriter writer(device, '\n', bufferSize);
    ExtractState::ExtractRows(document, window, word, matchCase, writer);
    // finish runs before the bytes are returned, so whatever the writer still holds is written out
    // first.
    writer.finish();
    return bytes;
}

QByteArray engineRows(const textquarry::Document& document, ExtractionWindow window,
                      const QString& word, bool matchCase) {
    EncodingSink sink;
    ExtractState::ExtractRows(document, window, word, matchCase, sink);
    return sink.bytes();
}

QList<ExtractionWindow> everyModeWindow(QRandomGenerator& random) {
    QList<ExtractionWindow> windows;
    for (const QString& caption : ExtractState::ModeCaptions()) {
        // Captions that give no fixed window are skipped.
        if (const auto window = ExtractState::FixedWindowForCaption(caption))
            windows << *window;
    }
    // bounded excludes its upper end, so each side runs from -2 to 5, negative values included.
    windows << ExtractState::WindowAboveBelow(random.bounded(-2, 6), random.bounded(-2, 6));
    return windows;
}

} // namespace

class TestDocumentRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bytesGoStraightToUtf8_data();
    void bytesGoStraightToUtf8();
    void randomDocumentsGiveTheEngineRows();
};

void TestDocumentRows::bytesGoStraightToUtf8_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");

    // Each expected value is the matching row followed by the empty separator row.
    QTest::newRow("ascii line") << QByteArray("a key here") << QByteArray("a key here\n\n");
    QTest::newRow("euro, e acute, dash") << QByteArray("\x80 key \xE9\x96")
                                         << QByteArray("\xE2\x82\xAC key \xC3\xA9\xE2\x80\x93\n\n");
    // These five bytes have no Windows-1252 character. Each comes out as the code point of the
    // same value, two UTF-8 bytes apiece.
    QTest::newRow("the five undefined bytes keep their value")
        << QByteArray("key\x81\x8D\x8F\x90\x9D")
        << QByteArray("key\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D\n\n");
    // Twenty ASCII characters come before the FF, which comes out as two bytes.
    QTest::newRow("long ascii run then a high byte")
        << QByteArray("key 0123456789abcdefghij\xFF")
        << QByteArray("key 0123456789abcdefghij\xC3\xBF\n\n");
    // Explicit lengths keep the NUL bytes inside both arrays.
    QTest::newRow("NUL bytes are ordinary characters")
        << QByteArray("key\0x", 5) << QByteArray("key\0x\n\n", 7);
}

void TestDocumentRows::bytesGoStraightToUtf8() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);

    const textquarry::Document document(textquarry::Document::Encoding::Windows1252, bytes);
    QCOMPARE(writtenRows(document, {0, 0}, QStringLiteral("key"), true, 1 << 12), expected);
}

void TestDocumentRows::randomDocumentsGiveTheEngineRows() {
    // Lines over a small alphabet with CR, LF, empty lines, both cases and
    // high bytes; small writer buffers so rows cross buffer boundaries.
    QRandomGenerator random(20240611);
    // CR and LF appear twice each, so CRLF pairs come up often next to lone CRs and LFs.
    const QByteArray alphabet("kKeEyY \r\n\r\n\x80\xE9\xC9\x8D\xFFz");
    // The empty word, a word ending in CR and one starting with the euro sign push matching onto
    // unusual characters.
    const QStringList words = {
        QStringLiteral("k"),      QStringLiteral("key"),     QStringLiteral("KE"), QString(),
        QStringLiteral("\u00E9"), QStringLiteral("\u20ACk"), QStringLiteral("y\r")};
    // The fixed seed makes a failing round come back the same on every run.
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes;
        // A document holds 0 to 199 bytes, empty documents included.
        const int length = random.bounded(0, 200);
        for (int i = 0; i < length; ++i)
            bytes += alphabet.at(random.bounded(alphabet.size()));
        const textquarry::Document document(textquarry::Document::Encoding::Windows1252, bytes);
        const QString& word = words.at(random.bounded(words.size()));
        const bool matchCase = random.bounded(2) == 1;
        // Buffers of 12 to 199 bytes are small enough that longer rows cross buffer boundaries.
        const qsizetype bufferSize = random.bounded(12, 200);
        // everyModeWindow is called each round, so the random above/below window changes from
        // round to round.
        for (const ExtractionWindow window : everyModeWindow(random)) {
            const QByteArray written = writtenRows(document, window, word, matchCase, bufferSize);
            const QByteArray expected = engineRows(document, window, word, matchCase);
            // The message gives the round, the window, the word and both outputs in hex, enough to
            // rebuild the case.
            if (written != expected)
                QFAIL(qPrintable(QStringLiteral("round %1, window %2..%3, word \"%4\": %5 vs %6")
                                     .arg(round)
                                     .arg(window.first)
                                     .arg(window.last)
                                     .arg(word, QString::fromLatin1(written.toHex()),
                                          QString::fromLatin1(expected.toHex()))));
        }
    }
}

QTEST_GUILESS_MAIN(TestDocumentRows)
#include "tst_document_rows.moc"
