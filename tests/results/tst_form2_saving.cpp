// A save writes the rows as they stood when it started, whatever the user
// does to the list while the save lets the window's events run.
#include "results/Form2.h"
#include "results/ResultsWindowLink.h"
#include "services/ListView.h"
#include "services/PointerShape.h"
#include "services/WindowPointer.h"
#include "support/ScriptedPlatform.h"
#include "support/WindowInternals.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace textquarry;
using textquarry::test::ScriptedScope;

// cleanup runs after every data row, even one that fails, so yielding on every call never carries
// into the next row.
class Form2SavingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { test::YieldControl::setEveryCall(false); }
    void changesDuringASaveLeaveItsRows_data();
    void changesDuringASaveLeaveItsRows();
};

// Each row names the change made while the save runs and the list size expected after it, starting
// from 300 rows.
void Form2SavingTest::changesDuringASaveLeaveItsRows_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("rowsAfter");
    QTest::newRow("< Back empties the list") << QStringLiteral("back") << 0;
    QTest::newRow("every row unticked") << QStringLiteral("untick") << 300;
    QTest::newRow("a row removed") << QStringLiteral("remove") << 299;
    QTest::newRow("a row edited and one added") << QStringLiteral("edit") << 301;
}

void Form2SavingTest::changesDuringASaveLeaveItsRows() {
    QFETCH(QString, change);
    QFETCH(int, rowsAfter);
    ScriptedScope scope;
    QTemporaryDir dir;
    QWidget mainWindow;
    ResultsWindowLink link(&mainWindow);
    Form2& form = link.window();
    // Rows run from "row 001" to "row 300", seven characters like Results, so none is padded.
    // Every third row, such as 3, 6 or 9, is unticked and left out of the expected file.
    QByteArray expected = "Results\t\r\n"; // every row as wide as the header
    for (int row = 1; row <= 300; ++row) {
        const QString text = QStringLiteral("row %1").arg(row, 3, 10, QLatin1Char('0'));
        form.ListView1->appendItem(text);
        form.ListView1->setItemChecked(row, row % 3 != 0);
        if (row % 3 != 0)
            expected += text.toLatin1() + "\t\r\n";
    }
    link.showResultsWindow();
    const QString path = dir.filePath(QStringLiteral("results.txt"));
    scope.platform().answerSaveFile(path);

    // The change comes at the first events the save lets run, while the
    // busy pointer shows that the rows are being written.
    bool duringWrite = false;
    // A zero timer fires at the first events the save lets run; it notes whether the Busy pointer
    // was on, then makes this row's change.
    QTimer::singleShot(0, &form, [&] {
        duringWrite = form.pointer().value() == Pointer::Busy;
        if (change == QLatin1String("back")) {
            form.PushButton8_Click();
        } else if (change == QLatin1String("untick")) {
            form.ListView1->setAllChecked(false);
        } else if (change == QLatin1String("remove")) {
            form.ListView1->removeItem(1);
        } else {
            form.ListView1->setItemText(1, QStringLiteral("edited"));
            form.ListView1->appendItem(u"added");
        }
    });
    // Switched on only around the click, so the queued timer can fire inside PushButton6_Click.
    test::YieldControl::setEveryCall(true);
    form.PushButton6_Click();
    test::YieldControl::setEveryCall(false);

    // duringWrite shows the change came mid-save, so a file equal to expected means the save used
    // the rows from its start. The row count then shows that the change itself still took effect.
    QVERIFY(duringWrite);
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), expected);
    QStringList messages;
    for (const auto& message : scope.platform().messages())
        messages << message.text;
    QCOMPARE(messages, QStringList{QStringLiteral("Done.")});
    QCOMPARE(form.ListView1->itemCount(), rowsAfter);
}

QTEST_MAIN(Form2SavingTest)
#include "tst_form2_saving.moc"
