#include "engine/text/DocumentReader.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace textquarry;

using namespace Qt::StringLiterals;
using Encoding = textquarry::Document::Encoding;

namespace {

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString SourceFolder = QStringLiteral(TQ_SAMPLES_SOURCE);
const QString BuiltFolder = QStringLiteral(TQ_SAMPLES_BUILT);

} // namespace

// The sample files a new user starts with: shipped beside the program byte
// for byte, in the encodings and line ends they are meant to show, each with
// the sample word.
class TestSamples : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shippedAsWritten_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<bool>("lineFeedsOnly");
        QTest::addColumn<bool>("emptyLines");
        QTest::newRow("log") << u"order-service.log"_s << Encoding::Windows1252 << false << false;
        QTest::newRow("list") << u"customers.csv"_s << Encoding::Windows1252 << false << false;
        QTest::newRow("notes") << u"meeting-notes.txt"_s << Encoding::Windows1252 << false << true;
        QTest::newRow("unicode") << u"open-orders-unicode.txt"_s << Encoding::Utf16LE << false
                                 << false;
        QTest::newRow("line feeds only")
            << u"shipping-host-lf.txt"_s << Encoding::Windows1252 << true << false;
    }

    void shippedAsWritten() {
        QFETCH(QString, name);
        QFETCH(Encoding, encoding);
        QFETCH(bool, lineFeedsOnly);
        QFETCH(bool, emptyLines);
        const QString built = BuiltFolder + u'/' + name;
        const QByteArray source = bytesOf(SourceFolder + u'/' + name);
        QVERIFY(!source.isEmpty());
        QCOMPARE(bytesOf(built), source);

        const textquarry::Document document = textquarry::ReadDocument(built);
        QCOMPARE(document.encoding(), encoding);
        const QString text = document.text();
        QVERIFY(text.contains(u"zorvan"_s, Qt::CaseInsensitive));
        if (lineFeedsOnly) {
            QVERIFY(!text.contains(u'\r'));
            QVERIFY(text.contains(u'\n'));
        } else {
            // Every line feed closes a carriage return, line feed pair.
            QCOMPARE(text.count(u'\n'), text.count(u"\r\n"_s));
            QVERIFY(text.endsWith(u"\r\n"_s));
        }
        QCOMPARE(text.contains(u"\r\n\r\n"_s), emptyLines);
    }

    // Between them the samples show the word in several cases and places.
    void wordInSeveralCasesAndPlaces() {
        QString all;
        for (const QString& name : QDir(BuiltFolder).entryList(QDir::Files))
            all += textquarry::ReadDocument(BuiltFolder + u'/' + name).text();
        for (const QString& spelling : {u"Zorvan"_s, u"ZORVAN"_s, u"zorvan"_s})
            QVERIFY2(all.contains(spelling), qPrintable(spelling));
        QVERIFY(all.contains(QRegularExpression(u"(^|\\n)Zorvan"_s)));  // first word
        QVERIFY(all.contains(QRegularExpression(u"\\w Zorvan \\w"_s))); // mid-line
        QVERIFY(all.contains(QRegularExpression(u"Zorvan\\r?\\n"_s)));  // last word
        QVERIFY(all.contains(QRegularExpression(u"[^\\x00-\\xff]"_s))); // beyond 8 bits
    }
};

QTEST_GUILESS_MAIN(TestSamples)
#include "tst_samples.moc"
