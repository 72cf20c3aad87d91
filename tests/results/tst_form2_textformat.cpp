// The results window and the text format chosen in the main window: the
// list's tooltip tells how Save Results writes, and Save Results writes so.
#include "results/Form2.h"
#include "services/ListView.h"
#include "services/SettingsStore.h"
#include "support/ScriptedPlatform.h"

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

using namespace textquarry;
using textquarry::test::ScriptedScope;

class Form2TextFormatTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsTheChoiceOfTheMoment_data();
    void followsTheChoiceOfTheMoment();
};

void Form2TextFormatTest::followsTheChoiceOfTheMoment_data() {
    QTest::addColumn<QString>("stored"); // "" leaves the key absent
    QTest::addColumn<QString>("tipHolds");
    QTest::addColumn<QByteArray>("saved");
    // Without a stored choice the save writes Windows text: CRLF endings and é as the single byte
    // E9. Linux text uses LF endings and é as the UTF-8 pair C3 A9. Either way, café is padded to
    // the seven characters of Results.
    QTest::newRow("never chosen") << QString() << QStringLiteral("saved as Windows text")
                                  << QByteArray("Results\t\r\ncaf\xE9   \t\r\n");
    QTest::newRow("Linux text chosen in the main window")
        << QStringLiteral("linux") << QStringLiteral("saved as Linux text")
        << QByteArray("Results\t\ncaf\xC3\xA9   \t\n");
    QTest::newRow("back to Windows text")
        << QStringLiteral("windows") << QStringLiteral("saved as Windows text")
        << QByteArray("Results\t\r\ncaf\xE9   \t\r\n");
}

// The format is stored only after Form_Load and show, so the tip and the save must read the
// setting when they run, not when the window loads.
void Form2TextFormatTest::followsTheChoiceOfTheMoment() {
    QFETCH(QString, stored);
    QFETCH(QString, tipHolds);
    QFETCH(QByteArray, saved);
    ScriptedScope scope;
    QTemporaryDir dir;
    Form2 form;
    form.Form_Load();
    form.show();
    form.ListView1->appendItem(u"caf\u00e9");
    form.ListView1->setItemChecked(1, true);
    // The choice changes while the window is open; the tip and the save
    // follow it.
    if (!stored.isEmpty())
        SettingsStore().write(QStringLiteral("Text Format"), stored);

    QWidget* rows = form.ListView1->viewport();
    const QPoint inside(5, 5);
    // A tooltip event just inside the rows area, sent directly so the shown text can be read at
    // once.
    QHelpEvent hover(QEvent::ToolTip, inside, rows->mapToGlobal(inside));
    QApplication::sendEvent(rows, &hover);
    QVERIFY2(QToolTip::text().contains(tipHolds), qPrintable(QToolTip::text()));
    QToolTip::hideText();

    const QString path = dir.filePath(QStringLiteral("results.txt"));
    scope.platform().answerSaveFile(path);
    // The click saves to the queued path, and the bytes on disk are compared whole, line endings
    // and encoding included.
    QTest::mouseClick(form.PushButton6, Qt::LeftButton);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), saved);
}

QTEST_MAIN(Form2TextFormatTest)
#include "tst_form2_textformat.moc"
