/*
 * Drives the results window Form2 through its load, layout, folder box, browse button, back
 * button, save button and list commands. Every test runs inside a ScriptedScope whose
 * ScriptedPlatform answers dialogs from queued replies and records the messages and questions the
 * form raises. The folder box, the stored setting and the list columns are read only after
 * Form_Load, while captions and geometry are checked on a form that is only built. Each action is
 * followed by checks on what the window shows, what SettingsStore holds and what the platform
 * recorded. The helpers in the anonymous namespace pick apart recorded messages and read back
 * written files.
 */
#include "results/Form2.h"
#include "results/ResultsWindowLink.h"
#include "services/ListView.h"
#include "services/MainHelpers.h"
#include "services/PointerShape.h"
#include "services/SettingsStore.h"
#include "services/WindowPointer.h"
#include "support/ScriptedPlatform.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

using namespace textquarry;

using textquarry::MessageAnswer;
using textquarry::test::ScriptedPlatform;
using textquarry::test::ScriptedScope;

namespace {

// Settings key under which the window keeps the output folder; the tests read it back to see
// whether a change was stored.
const QString OutputFolderKey = QStringLiteral("Output Folder");

// Expected folder on first start: the home path in native separators with a separator appended, so
// /home/u becomes /home/u/ on Unix.
QString home() {
    return QDir::toNativeSeparators(QDir::homePath()) + QDir::separator();
}

QStringList errorLines(const ScriptedPlatform& platform) {
    QStringList lines;
    for (const auto& message : platform.messages())
        if (message.title == QStringLiteral("Application Error"))
            lines << message.text.section(QStringLiteral("at line "), 1).section(u'\r', 0, 0);
    return lines;
}

// Texts of every recorded message, in the order messages() returns them, so a test can compare the
// whole sequence at once.
QStringList messageTexts(const ScriptedPlatform& platform) {
    QStringList texts;
    for (const auto& message : platform.messages())
        texts << message.text;
    return texts;
}

// A mouse move over a control, as the window system delivers it.
void moveOver(QWidget* widget) {
    // Point (2, 2) lies inside even small controls, and the global position is mapped from it so
    // both coordinates agree.
    const QPointF inside(2, 2);
    QMouseEvent move(QEvent::MouseMove, inside, widget->mapToGlobal(inside), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers synchronously, so the pointer can be checked as soon as this returns.
    QApplication::sendEvent(widget, &move);
}

// An unopenable file reads as empty, so it never matches expected content that has any bytes.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QTEST_MAIN runs each private slot as a test case; each _data slot supplies rows to the test of
// the same name.
class Form2Test : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadStoresTheHomeFolderOnFirstStart();
    void loadRestoresTheStoredFolder();
    void layoutAndCaptions();
    void typingStoresEveryKeystroke();
    void browseAddsAFinalSeparator_data();
    void browseAddsAFinalSeparator();
    void browseCancelChangesNothing();
    void backEmptiesTheListAndSwitchesWindows();
    void saveWritesTickedRowsAndSaysDone();
    void saveAsksBeforeOverwritingAndNoKeepsTheFile();
    void saveCancelledWritesNothing();
    void saveIntoMissingFolderReportsThenSaysDone();
    void tickAllActions();
    void selectAllThenSpaceTogglesEveryRow();
    void buttonsShowTheCustomPointerUnlessBusy();
    void tipNamesTheWaysToTickEveryRow_data();
    void tipNamesTheWaysToTickEveryRow();
};

void Form2Test::loadStoresTheHomeFolderOnFirstStart() {
    ScriptedScope scope;
    Form2 form;
    form.Form_Load();
    QCOMPARE(form.Text1->text(), home());
    QCOMPARE(textquarry::SettingsStore().read(OutputFolderKey, QStringLiteral("<none>")), home());
    QCOMPARE(form.windowTitle(), QStringLiteral("Textquarry"));
    QCOMPARE(form.ListView1->columnCount(), 1);
    QCOMPARE(form.ListView1->columnHeader(1), QStringLiteral("Results"));
    QCOMPARE(form.ListView1->columnWidth(0), Main::TwipsToPixels(6500));
}

// A stored folder is shown exactly as stored; no separator is added and the home folder does not
// replace it.
void Form2Test::loadRestoresTheStoredFolder() {
    ScriptedScope scope;
    textquarry::SettingsStore().write(OutputFolderKey, QStringLiteral("/srv/out/"));
    Form2 form;
    form.Form_Load();
    QCOMPARE(form.Text1->text(), QStringLiteral("/srv/out/"));
}

// Form_Load is not called, so everything checked here is set when the form is built, down to the
// focus order from Save Results to < Back.
void Form2Test::layoutAndCaptions() {
    ScriptedScope scope;
    Form2 form;
    QCOMPARE(form.PushButton6->text(), QStringLiteral("Save Results"));
    QCOMPARE(form.PushButton8->text(), QStringLiteral("< Back"));
    QCOMPARE(form.PushButton7->text(), QStringLiteral("..."));
    QCOMPARE(form.Frame1->title(), QStringLiteral("Save Result(s) To This Folder"));
    QCOMPARE(form.PushButton6->font().pointSizeF(), 11.25);
    QVERIFY(form.PushButton6->font().bold());
    QCOMPARE(form.size(), QSize(536, 301)); // 8040 x 4515 twips at 15 twips a pixel
    QCOMPARE(form.PushButton6->geometry(), QRect(264, 267, 264, 27));
    QVERIFY(form.ListView1->checkBoxes());
    QCOMPARE(form.PushButton6->nextInFocusChain(), form.PushButton8);
}

// Clearing the box stores an empty string at once, and each typed key stores the new text, so
// after typing /o the setting already holds /o.
void Form2Test::typingStoresEveryKeystroke() {
    ScriptedScope scope;
    Form2 form;
    form.Form_Load();
    form.Text1->clear();
    QCOMPARE(textquarry::SettingsStore().read(OutputFolderKey, QStringLiteral("<none>")),
             QString());
    QTest::keyClicks(form.Text1, QStringLiteral("/o"));
    QCOMPARE(textquarry::SettingsStore().read(OutputFolderKey, QString()), QStringLiteral("/o"));
}

// Each row pairs the folder the dialog returns with the text the box should then show: a separator
// is appended unless the path already ends in one, as the root path does.
void Form2Test::browseAddsAFinalSeparator_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("shown");
    const QString sep = QDir::separator();
    QTest::newRow("folder without separator")
        << QStringLiteral("/data/Out") << QStringLiteral("/data/Out") + sep;
    QTest::newRow("root keeps its own") << QDir::rootPath() << QDir::rootPath();
}

// The folder answer is queued before the click so the browse dialog returns it; the last recorded
// question shows the prompt the dialog was given.
void Form2Test::browseAddsAFinalSeparator() {
    QFETCH(QString, chosen);
    QFETCH(QString, shown);
    ScriptedScope scope;
    Form2 form;
    form.Form_Load();
    scope.platform().answerFolder(chosen);
    QTest::mouseClick(form.PushButton7, Qt::LeftButton);
    QCOMPARE(form.Text1->text(), shown);
    QCOMPARE(textquarry::SettingsStore().read(OutputFolderKey, QString()), shown);
    QCOMPARE(scope.platform().questions().last().text, QStringLiteral("Please select folder:"));
}

// An empty folder answer stands for a cancelled dialog, and the box keeps the home folder that
// Form_Load set.
void Form2Test::browseCancelChangesNothing() {
    ScriptedScope scope;
    Form2 form;
    form.Form_Load();
    scope.platform().answerFolder(QString());
    form.PushButton7_Click();
    QCOMPARE(form.Text1->text(), home());
}

// The window comes from ResultsWindowLink, which fills it through resultRows() and shows it. <
// Back must empty the list, show the main window and hide this one, and a later row must land in
// the same list, numbered from 1 again, with no Application Error raised.
void Form2Test::backEmptiesTheListAndSwitchesWindows() {
    ScriptedScope scope;
    QWidget mainWindow;
    textquarry::ResultsWindowLink link(&mainWindow);
    link.resultRows().appendRow(u"first run", 0);
    link.showResultsWindow();
    Form2& form = link.window();
    QVERIFY(form.isVisible());

    QTest::mouseClick(form.PushButton8, Qt::LeftButton);

    QCOMPARE(form.ListView1->itemCount(), 0);
    QVERIFY(mainWindow.isVisible());
    QVERIFY(!form.isVisible());
    link.resultRows().appendRow(u"second run", 0);
    QCOMPARE(form.ListView1->itemCount(), 1);
    QCOMPARE(form.ListView1->itemText(1), QStringLiteral("second run"));
    QVERIFY(errorLines(scope.platform()).isEmpty());
}

// Only the first of two rows is ticked, and the save dialog request is checked field by field.
// Each line written is padded to the longest of the header and every row, ticked or not, then ends
// in a tab and CRLF. Here "left out" has 8 characters, so "Results" gets one space and "kept"
// four. The only message is Done., and the pointer is back to Default.
void Form2Test::saveWritesTickedRowsAndSaysDone() {
    ScriptedScope scope;
    QTemporaryDir dir;
    Form2 form;
    form.Form_Load();
    form.Text1->setText(dir.path());
    form.ListView1->appendItem(u"kept");
    form.ListView1->appendItem(u"left out");
    form.ListView1->setItemChecked(1, true);
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    scope.platform().answerSaveFile(path);

    QTest::mouseClick(form.PushButton6, Qt::LeftButton);

    const auto& dialog = scope.platform().questions().first();
    QCOMPARE(dialog.kind, ScriptedPlatform::Kind::SaveFile);
    QCOMPARE(dialog.request.initialFolder, dir.path());
    QCOMPARE(dialog.request.fileName, QStringLiteral("results.txt"));
    QCOMPARE(dialog.request.title, QStringLiteral("Save"));
    QCOMPARE(dialog.request.filter,
             QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|"));
    QCOMPARE(dialog.request.flags, 0x280201);
    QCOMPARE(readAll(path), QByteArray("Results \t\r\nkept    \t\r\n"));
    QCOMPARE(messageTexts(scope.platform()), QStringList{QStringLiteral("Done.")});
    QCOMPARE(form.pointer().value(), textquarry::Pointer::Default);
}

// With a file already at the chosen path, the form asks a Yes/No question that names the path; No
// keeps the old bytes and raises nothing more. A second save answered Yes replaces the file with
// the header alone, since the list is empty.
void Form2Test::saveAsksBeforeOverwritingAndNoKeepsTheFile() {
    ScriptedScope scope;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.txt"));
    {
        // The old file is written in its own block so QFile closes it before the form saves over
        // it.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("precious");
    }
    Form2 form;
    form.Form_Load();
    scope.platform().answerSaveFile(path);
    scope.platform().answerMessage(MessageAnswer::No);

    form.PushButton6_Click();

    const auto messages = scope.platform().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().text,
             QStringLiteral("Are you sure you wish to overwrite %1 ?").arg(path));
    QCOMPARE(messages.first().buttons, textquarry::MessageButtons::YesNo);
    QCOMPARE(readAll(path), QByteArray("precious"));

    // Each save needs its own queued path and message answer, so a fresh pair is queued before the
    // second click.
    scope.platform().answerSaveFile(path);
    scope.platform().answerMessage(MessageAnswer::Yes);
    form.PushButton6_Click();
    QCOMPARE(readAll(path), QByteArray("Results\t\r\n"));
    QCOMPARE(scope.platform().messages().last().text, QStringLiteral("Done."));
}

// An empty save answer means cancel: nothing is reported, not even Done.
void Form2Test::saveCancelledWritesNothing() {
    ScriptedScope scope;
    Form2 form;
    form.Form_Load();
    scope.platform().answerSaveFile(QString());
    form.PushButton6_Click();
    QVERIFY(scope.platform().messages().isEmpty());
}

// Saving into a folder that does not exist raises exactly two Application Errors, whose "at line"
// values are pinned here. The save still ends with Done. and the Default pointer.
void Form2Test::saveIntoMissingFolderReportsThenSaysDone() {
    ScriptedScope scope;
    QTemporaryDir dir;
    Form2 form;
    form.Form_Load();
    scope.platform().answerSaveFile(dir.filePath(QStringLiteral("nowhere/results.txt")));

    form.PushButton6_Click();

    QCOMPARE(errorLines(scope.platform()),
             (QStringList{QStringLiteral("178"), QStringLiteral("180")}));
    QCOMPARE(scope.platform().messages().last().text, QStringLiteral("Done."));
    QCOMPARE(form.pointer().value(), textquarry::Pointer::Default);
}

// The actions, in order, are the two tick commands, a separator with empty text, Open File and
// Copy. The first two tick or untick all five rows, which are read back counting from 1.
void Form2Test::tickAllActions() {
    ScriptedScope scope;
    Form2 form;
    form.Form_Load();
    for (int i = 0; i < 5; ++i)
        form.ListView1->appendItem(u"row");
    const auto actions = form.ListView1->actions();
    QStringList texts;
    for (const QAction* action : actions)
        texts.append(action->text());
    QCOMPARE(texts, (QStringList{QStringLiteral("Tick All Rows"), QStringLiteral("Untick All Rows"),
                                 QString(), QStringLiteral("Open File"), QStringLiteral("Copy")}));
    actions.at(0)->trigger();
    for (int i = 1; i <= 5; ++i)
        QVERIFY(form.ListView1->itemChecked(i));
    actions.at(1)->trigger();
    for (int i = 1; i <= 5; ++i)
        QVERIFY(!form.ListView1->itemChecked(i));
}

// Row 3 starts ticked, so the rows are mixed. Ctrl+A then Space must tick all four, and a second
// Space unticks all four, so Space gives every selected row one state rather than flipping each
// row.
void Form2Test::selectAllThenSpaceTogglesEveryRow() {
    ScriptedScope scope;
    Form2 form;
    form.Form_Load();
    for (int i = 0; i < 4; ++i)
        form.ListView1->appendItem(u"row");
    form.ListView1->setItemChecked(3, true);
    form.show();
    form.ListView1->setFocus();

    // The model is indexed only after flushAppends, so the current index points at the first
    // appended row.
    form.ListView1->flushAppends();
    form.ListView1->setCurrentIndex(form.ListView1->model()->index(0, 0));
    QTest::keyClick(form.ListView1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form.ListView1, Qt::Key_Space);
    for (int i = 1; i <= 4; ++i)
        QVERIFY(form.ListView1->itemChecked(i));

    QTest::keyClick(form.ListView1, Qt::Key_Space);
    for (int i = 1; i <= 4; ++i)
        QVERIFY(!form.ListView1->itemChecked(i));
}

// Moving over a button sets the Custom pointer, and moving over the frame or the list's rows sets
// the Default one. Once the pointer is Busy, a move over a button leaves it Busy.
void Form2Test::buttonsShowTheCustomPointerUnlessBusy() {
    ScriptedScope scope;
    Form2 form;
    form.Form_Load();
    form.show();
    moveOver(form.PushButton6);
    QCOMPARE(form.pointer().value(), textquarry::Pointer::Custom);
    moveOver(form.Frame1);
    QCOMPARE(form.pointer().value(), textquarry::Pointer::Default);
    moveOver(form.ListView1->viewport());
    QCOMPARE(form.pointer().value(), textquarry::Pointer::Default);
    form.pointer().setValue(textquarry::Pointer::Busy);
    moveOver(form.PushButton8);
    QCOMPARE(form.pointer().value(), textquarry::Pointer::Busy);
}

// The list's tip names the context menu's commands and the keys that tick
// every row, and each way it names really does so; the tip shows over the
// rows themselves.
void Form2Test::tipNamesTheWaysToTickEveryRow_data() {
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<bool>("tickedBefore");
    QTest::addColumn<bool>("tickedAfter");

    QTest::newRow("context menu: Tick All Rows")
        << QStringList{QStringLiteral("Tick All Rows")} << false << true;
    QTest::newRow("context menu: Untick All Rows")
        << QStringList{QStringLiteral("Untick All Rows")} << true << false;
    QTest::newRow("keys: Ctrl+A, then Space")
        << QStringList{QStringLiteral("Ctrl+A"), QStringLiteral("Space")} << false << true;
}

// The tip must contain every name in the row. A tooltip event over the first row must show text
// ending with the list's tip, and every line of the tip must be narrower than the window in the
// tooltip font. Then the named way must leave all four rows in the row's final state.
void Form2Test::tipNamesTheWaysToTickEveryRow() {
    QFETCH(QStringList, named);
    QFETCH(bool, tickedBefore);
    QFETCH(bool, tickedAfter);
    ScriptedScope scope;
    Form2 form;
    form.Form_Load();
    for (int i = 0; i < 4; ++i)
        form.ListView1->appendItem(u"row");
    // The starting state comes from the row, so the Untick case has ticked rows to clear.
    form.ListView1->setAllChecked(tickedBefore);
    form.show();
    form.ListView1->flushAppends();

    const QString tip = form.ListView1->toolTip();
    for (const QString& name : named)
        QVERIFY2(tip.contains(name), qPrintable(tip));
    QWidget* rows = form.ListView1->viewport();
    const QPoint overFirstRow =
        form.ListView1->visualRect(form.ListView1->model()->index(0, 0)).center();
    QHelpEvent hover(QEvent::ToolTip, overFirstRow, rows->mapToGlobal(overFirstRow));
    QApplication::sendEvent(rows, &hover);
    // endsWith rather than equality, which allows the shown text to start with more than the
    // list's tip.
    QVERIFY2(QToolTip::text().endsWith(tip), qPrintable(QToolTip::text()));
    QToolTip::hideText();
    // The tip runs in lines no wider than the window, not off a small screen.
    for (const QString& line : tip.split(u'\n'))
        QVERIFY2(QFontMetrics(QToolTip::font()).horizontalAdvance(line) < form.width(),
                 qPrintable(line));

    // The key case is recognised by its first name. The others trigger the action whose text
    // equals that name, and they also require the actions context menu policy, through which a
    // user reaches those actions.
    if (named.first() == u"Ctrl+A") {
        form.ListView1->setFocus();
        QTest::keyClick(form.ListView1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(form.ListView1, Qt::Key_Space);
    } else {
        QCOMPARE(form.ListView1->contextMenuPolicy(), Qt::ActionsContextMenu);
        QAction* command = nullptr;
        for (QAction* action : form.ListView1->actions())
            if (action->text() == named.first())
                command = action;
        QVERIFY(command);
        command->trigger();
    }
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(form.ListView1->itemChecked(i), tickedAfter);
}

// QTEST_MAIN creates the application and runs every slot of Form2Test; the moc include provides
// the Q_OBJECT code for a class declared in this .cpp.
QTEST_MAIN(Form2Test)
#include "tst_form2.moc"
