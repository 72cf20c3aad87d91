// Labelled rows far longer than the pieces they are printed in: the text
// between the label and the row's end is exactly the row's, escaped for JSON
// where it goes there, whatever falls on a piece's edge.
#include "cli/LabelledRows.h"
#include "engine/text/Windows1252.h"

#include <QTest>

using namespace textquarry;
using textquarry::cli::LabelledRows;

class TestLabelledRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void longRowsWhole_data();
    void longRowsWhole();
};

void TestLabelledRows::longRowsWhole_data() {
    QTest::addColumn<QString>("special"); // repeated after an "x" to 300,000 characters
    QTest::addColumn<bool>("json");

    // Characters that JSON escapes, as 8-bit rows.
    QTest::newRow("-n, 8-bit") << QStringLiteral("\"\t\x01\\\u00e9") << false;
    QTest::newRow("--json, 8-bit") << QStringLiteral("\"\t\x01\\\u00e9") << true;
    // "x" puts a pair across every even offset, so across every piece's edge.
    QTest::newRow("-n, surrogate pairs") << QString::fromUcs4(U"\U0001F600") << false;
    QTest::newRow("--json, surrogate pairs") << QString::fromUcs4(U"\U0001F600") << true;
}

void TestLabelledRows::longRowsWhole() {
    QFETCH(QString, special);
    QFETCH(bool, json);
    QString row = QStringLiteral("x");
    while (row.size() < 300'000)
        row.append(special);
    Utf8Rows output('\n');
    LabelledRows labelled(output, {false, true, json}, '\n');
    labelled.beginDocument(QStringLiteral("a.txt"));
    if (const std::optional<QByteArray> bytes = Windows1252::encode(row))
        labelled.appendWindows1252Row(*bytes, 7);
    else
        labelled.appendRow(row, 7);
    output.finish();

    const QByteArray text = row.toUtf8();
    const QByteArray expected = json ? "{\"file\": \"a.txt\", \"line\": 7, \"text\": \"" +
                                           QByteArray(text)
                                               .replace("\\", "\\\\")
                                               .replace("\"", "\\\"")
                                               .replace("\t", "\\t")
                                               .replace("\x01", "\\u0001") +
                                           "\"}\n"
                                     : "7:" + text + "\n";
    QCOMPARE(output.takeText(), expected);
}

QTEST_GUILESS_MAIN(TestLabelledRows)
#include "tst_labelled_rows.moc"
