// Where a result row came from: its tip names the file and the line, and the
// file opens from the list's menu, with Enter or with a double-click; Copy
// puts the selected rows on the clipboard.
#include "engine/save/ResultsFileWriter.h"
#include "results/Form2.h"
#include "results/ResultsWindowLink.h"
#include "services/ListView.h"
#include "support/ScriptedPlatform.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

using namespace textquarry;
using textquarry::test::ScriptedScope;

namespace {

// Ways of acting on a row: hovering for its tip, the Open File and Copy menu commands, Enter, and
// a double-click.
enum class Gesture { Hover, OpenFileMenu, Enter, DoubleClick, CopyMenu };

const QString FirstFile = QStringLiteral("/data/logs/first.log");
const QString SecondFile = QStringLiteral("/data/logs/second.log");

// Finds the list action with this caption, or returns nullptr when none matches; callers call
// trigger on the result directly.
QAction* action(ListView& list, const QString& text) {
    for (QAction* candidate : list.actions()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

} // namespace

// Registers Gesture with Qt's metatype system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(Gesture)

class Form2SourcesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsTellWhereTheyCameFrom_data();
    void rowsTellWhereTheyCameFrom();
};

void Form2SourcesTest::rowsTellWhereTheyCameFrom_data() {
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<int>("row"); // the row acted on, from 1
    QTest::addColumn<QString>("expected");

    // The tip starts with the file in native separators, followed by the row's source line, 12 for
    // gamma.
    QTest::newRow("tip of a row") << Gesture::Hover << 4
                                  << QDir::toNativeSeparators(SecondFile) +
                                         QStringLiteral(", line 12");
    QTest::newRow("Open File in the menu") << Gesture::OpenFileMenu << 1 << FirstFile;
    QTest::newRow("Enter") << Gesture::Enter << 4 << SecondFile;
    QTest::newRow("double-click") << Gesture::DoubleClick << 2 << FirstFile;
    QTest::newRow("the empty row after a block opens nothing")
        << Gesture::OpenFileMenu << 3 << QString();
    // Copy joins the selected rows' texts with newlines, so the empty row gives an empty line
    // between beta and gamma.
    QTest::newRow("Copy the selected rows")
        << Gesture::CopyMenu << 0 << QStringLiteral("alpha Zorvan\nbeta\n\ngamma");
}

void Form2SourcesTest::rowsTellWhereTheyCameFrom() {
    QFETCH(Gesture, gesture);
    QFETCH(int, row);
    QFETCH(QString, expected);
    ScriptedScope scope;
    // A link with no main window. beginDocument comes before each file's rows, so each row belongs
    // to the last document begun.
    ResultsWindowLink link(nullptr);
    ExtractState::RowSink& rows = link.resultRows();
    rows.beginDocument(FirstFile);
    rows.appendRow(u"alpha Zorvan", 7);
    rows.appendRow(u"beta", 8);
    rows.appendRow(u"", 0);
    rows.beginDocument(SecondFile);
    rows.appendRow(u"gamma", 12);
    Form2& form = link.window();
    form.show();
    ListView& list = *form.ListView1;
    list.flushAppends();
    if (row > 0)
        list.selectItem(row);
    // The model index counts from 0, hence row - 1; with no row, an empty rect is kept and never
    // used.
    const QRect rect = row > 0 ? list.visualRect(list.model()->index(row - 1, 0)) : QRect();

    switch (gesture) {
    case Gesture::Hover: {
        QHelpEvent hover(QEvent::ToolTip, rect.center(),
                         list.viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(list.viewport(), &hover);
        QVERIFY2(QToolTip::text().startsWith(expected), qPrintable(QToolTip::text()));
        QToolTip::hideText();
        return;
    }
    case Gesture::OpenFileMenu:
        action(list, QStringLiteral("Open File"))->trigger();
        break;
    case Gesture::Enter:
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_Return);
        break;
    case Gesture::DoubleClick:
        // A single click comes first, then the double-click, both at the centre of the selected
        // row.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rect.center());
        break;
    case Gesture::CopyMenu:
        // Check boxes are shown but no row is ticked, so the copied text follows the selection
        // rather than the ticks.
        list.setCheckBoxes(true);
        list.selectAll();
        action(list, QStringLiteral("Copy"))->trigger();
        QCOMPARE(scope.platform().clipboardText(), expected);
        return;
    }
    // Each opening gesture ends here: the file is opened on the desktop, or nothing opens for the
    // empty row.
    QCOMPARE(scope.platform().openedOnDesktop(),
             expected.isEmpty() ? QStringList() : QStringList{expected});
}

QTEST_MAIN(Form2SourcesTest)
#include "tst_form2_sources.moc"
