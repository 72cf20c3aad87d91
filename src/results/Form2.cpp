/*
 * Builds the "Preview" results window: a checkable list of result rows, a box for the output
 * folder and three buttons. Form_Load restores the folder and creates the list's column. The
 * folder box writes the settings store on every change. Save Results writes a snapshot of the list
 * to a file chosen in a dialog, in the stored text format. "< Back" empties the list and shows the
 * main window again. The list's context menu ticks or unticks every row, opens a row's source file
 * or copies the selected rows. Closing this window ends the program.
 */
#include "Form2.h"

#include "engine/system/Failure.h"
#include "engine/text/DocumentReader.h"
#include "services/ButtonCommand.h"
#include "services/ControlLayout.h"
#include "services/FailureReport.h"
#include "services/GuardedProcedure.h"
#include "services/ListView.h"
#include "services/MainHelpers.h"
#include "services/Platform.h"
#include "services/PointerShape.h"
#include "services/ProductIdentity.h"
#include "services/ProgramFolder.h"
#include "services/SaveListview.h"
#include "services/SettingsStore.h"
#include "services/TextFormatSetting.h"
#include "services/WindowPointer.h"
#include "services/YieldPoint.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace textquarry {

using namespace textquarry::ControlLayout;
using Main::TwipsToPixels;

namespace {

QString withFinalSeparator(const QString& folder) {
    const QString separator = QDir::separator();
    // For example, on a system whose separator is "/", "/home/a" becomes "/home/a/" and "/home/a/"
    // stays as it is.
    return folder.endsWith(separator) ? folder : folder + separator;
}

// Where the dialog opens on a first start: the user's home folder.
QString defaultOutputFolder() {
    // Native separators come first, so the check for a final separator compares like with like.
    return withFinalSeparator(QDir::toNativeSeparators(QDir::homePath()));
}

} // namespace

Form2::Form2(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_pointer(new WindowPointer(*this)) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Preview"));
    setFont(ArialBold(9));
    PaintWhite(*this);
    setFixedSize(TwipsToPixels(8040), TwipsToPixels(4515));
    buildControls();
    buildTickMenu();
}

Form2::~Form2() = default;

void Form2::buildControls() {
    ListView1 = new ListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setFont(ArialBold(9));
    ListView1->setCheckBoxes(true);
    PlaceTwips(*ListView1, 120, 120, 7800, 2895);

    Frame1 = new QGroupBox(QStringLiteral("Save Result(s) To This Folder"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    PlaceTwips(*Frame1, 120, 3060, 7800, 810);

    Text1 = new QLineEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    PlaceTwips(*Text1, 240, 300, 6540, 345);

    const QFont buttonFont = ArialBold(11.25);
    // Each button gets the larger bold font and is registered with the window's pointer.
    const auto makeButton = [&](QWidget* parent, const char* name, const QString& caption) {
        auto* button = new QPushButton(caption, parent);
        button->setObjectName(QString::fromLatin1(name));
        button->setFont(buttonFont);
        m_pointer->watchButton(*button);
        return button;
    };
    PushButton7 = makeButton(Frame1, "PushButton7", QStringLiteral("..."));
    PlaceTwips(*PushButton7, 6960, 300, 600, 345);
    PushButton8 = makeButton(this, "PushButton8", QStringLiteral("< Back"));
    PlaceTwips(*PushButton8, 120, 4005, 3720, 405);
    PushButton6 = makeButton(this, "PushButton6", QStringLiteral("Save Results"));
    PlaceTwips(*PushButton6, 3960, 4005, 3960, 405);

    m_pointer->watchBackground(*Frame1);
    m_pointer->watchBackground(*ListView1->viewport());

    // Tab order: Save Results, < Back, the list, the folder box, "...".
    setTabOrder(PushButton6, PushButton8);
    setTabOrder(PushButton8, ListView1);
    setTabOrder(ListView1, Text1);
    setTabOrder(Text1, PushButton7);
    // Save Results has the focus when the window opens.
    PushButton6->setFocus();

    connectCommand(PushButton6, this, &Form2::PushButton6_Click);
    connectCommand(PushButton7, this, &Form2::PushButton7_Click);
    connectCommand(PushButton8, this, &Form2::PushButton8_Click);
    connect(Text1, &QLineEdit::textChanged, this, &Form2::Text1_Change);
}

// Ticking rows one by one does not scale to thousands of rows: the list's
// context menu ticks or unticks them all.
void Form2::buildTickMenu() {
    ListView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* tickAll = new QAction(QStringLiteral("Tick All Rows"), ListView1);
    auto* untickAll = new QAction(QStringLiteral("Untick All Rows"), ListView1);
    connect(tickAll, &QAction::triggered, ListView1, [this] { ListView1->setAllChecked(true); });
    connect(untickAll, &QAction::triggered, ListView1, [this] { ListView1->setAllChecked(false); });
    ListView1->addAction(tickAll);
    ListView1->addAction(untickAll);

    // Where a row came from: open its file, or copy the rows.
    auto* separator = new QAction(ListView1);
    separator->setSeparator(true);
    auto* openFile = new QAction(QStringLiteral("Open File"), ListView1);
    auto* copy = new QAction(QStringLiteral("Copy"), ListView1);
    copy->setShortcut(QKeySequence::Copy);
    // With a widget shortcut, Ctrl+C copies only while the list itself has the focus.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(openFile, &QAction::triggered, this, [this] { OpenSourceFile(); });
    connect(copy, &QAction::triggered, this, [this] { CopySelectedRows(); });
    // Enter, or a double-click, on a row opens its file too.
    connect(ListView1, &QAbstractItemView::activated, this, [this] { OpenSourceFile(); });
    ListView1->addAction(separator);
    ListView1->addAction(openFile);
    ListView1->addAction(copy);
    // Only ticked rows are saved; the tip tells how to tick many at once, in
    // short lines so that it fits beside the window on a small screen.
    const QString tickTip = QStringLiteral("Only ticked rows are saved.\n"
                                           "Right-click the list for \"%1\" or \"%2\",\n"
                                           "or press Ctrl+A to select every row,\n"
                                           "then Space to tick or untick them.")
                                .arg(tickAll->text(), untickAll->text());
    // The text format chosen in the main window's file list, as it stands
    // when the tip shows: Save Results writes in it.
    const auto refreshTip = [this, tickTip] {
        // The tip is rebuilt each time, so the saving format it names follows the stored setting,
        // which may have changed in the main window.
        ListView1->setToolTip(tickTip + QStringLiteral("\n") + SavingTip(StoredTextFormat()));
    };
    refreshTip();
    // The filter is installed on the viewport, where the list receives its tooltip events, so
    // refreshTip runs before a tip is shown.
    ListView1->viewport()->installEventFilter(new ToolTipRefresh(ListView1, refreshTip));
}

void Form2::OpenSourceFile() {
    const QModelIndex current = ListView1->currentIndex();
    if (!current.isValid())
        return;
    // The list's item functions count from 1, while model rows count from 0.
    const QString path = ListView1->table().itemSourcePath(current.row() + 1);
    if (!path.isEmpty())
        Platform::current().openOnDesktop(path);
}

void Form2::CopySelectedRows() {
    QModelIndexList selected = ListView1->selectionModel()->selectedRows();
    // Selection order follows the order of clicks; sorting puts the copied lines in list order.
    std::sort(selected.begin(), selected.end());
    QStringList texts;
    for (const QModelIndex& row : std::as_const(selected))
        texts.append(ListView1->itemText(row.row() + 1));
    if (!texts.isEmpty())
        Platform::current().setClipboardText(texts.join(u'\n'));
}

void Form2::Form_Load() {
    Main::ApplyFaceColor(*this);
    Main::CenterForm(*this);
    setWindowTitle(QString(ProductIdentity::ApplicationTitle));
    setWindowIcon(QApplication::windowIcon());
    const QString cursorFile = ProgramFolder::filePath(QStringLiteral("HAND-M.CUR"));
    if (FileExists(cursorFile))
        m_pointer->loadCustomImage(cursorFile);

    // The restored folder is stored again at once, also when it is unchanged.
    const QString folder = SettingsStore().read(SettingsKey::OutputFolder, defaultOutputFolder());
    {
        // The blocker stops setText from firing Text1_Change; the explicit call below then writes
        // the folder once.
        const QSignalBlocker quiet(Text1);
        Text1->setText(folder);
    }
    Text1_Change();

    ListView1->addColumn(QStringLiteral("Results"));
    ListView1->setColumnWidthTwips(1, 6500);
}

void Form2::Text1_Change() {
    SettingsStore().write(SettingsKey::OutputFolder, Text1->text());
}

void Form2::PushButton6_Click() {
    GuardedProcedure proc(QStringLiteral("Quarrier.Form2.PushButton6_Click"));
    FileDialogRequest request;
    proc.step(106, [&] { request.initialFolder = Text1->text(); });
    // The dialog suggests "results.txt" inside the folder from the box.
    proc.step(108, [&] { request.fileName = QStringLiteral("results.txt"); });
    proc.step(110, [&] { request.flags = 0x280201; });
    proc.step(112, [&] { request.title = QStringLiteral("Save"); });
    proc.step(114, [&] {
        // Each filter is a description and a pattern, separated by "|".
        request.filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");
    });
    QString chosen;
    QString name;
    proc.step(116, [&] { chosen = Platform::current().saveFileDialog(request); });
    proc.step(118, [&] { name = chosen; });
    // An empty name ends the click with nothing saved.
    if (proc.leaveIf(120, [&] { return name.isEmpty(); }))
        return;

    MessageAnswer answer = MessageAnswer::Yes;
    // An existing file asks Yes/No before it is overwritten; a new file counts as Yes.
    if (proc.test(122, [&] { return FileExists(name); })) {
        proc.step(124, [&] {
            answer = Platform::current().messageBox(
                QStringLiteral("Are you sure you wish to overwrite %1 ?").arg(name),
                MessageButtons::YesNo, MessageIcon::None, QString());
        });
    } else {
        proc.step(126, [&] { answer = MessageAnswer::Yes; });
    }
    if (proc.leaveIf(128, [&] { return answer != MessageAnswer::Yes; }))
        return;

    proc.step(130, [&] { m_pointer->setValue(Pointer::Busy); });
    // The rows as they stand now are written, whatever happens to the list
    // while the save lets the window's events run ("< Back" clears it).
    proc.step(132, [&] {
        // The snapshot is taken before any writing, and the stored text format is read at the
        // moment of saving.
        Main::SaveListviewProperlySpaced(*ListView1->snapshot(), name, nullptr, StoredTextFormat());
    });
    proc.step(134, [&] { m_pointer->setValue(Pointer::Default); });
    proc.step(136, [&] {
        Platform::current().messageBox(QStringLiteral("Done."), MessageButtons::Ok,
                                       MessageIcon::None, QString());
    });
}

void Form2::PushButton7_Click() {
    GuardedProcedure proc(QStringLiteral("Quarrier.Form2.PushButton7_Click"));
    QString folder;
    proc.step(100, [&] {
        folder = Platform::current().browseForFolder(this, QStringLiteral("Please select folder:"));
    });
    if (proc.leaveIf(102, [&] { return folder.isEmpty(); }))
        return;
    // A separator is added only when the chosen folder lacks one, so the box always ends with one.
    if (proc.test(104, [&] { return !folder.endsWith(QDir::separator()); }))
        proc.step(106, [&] { Text1->setText(folder + QDir::separator()); });
    else
        proc.step(108, [&] { Text1->setText(folder); });
}

void Form2::PushButton8_Click() {
    GuardedProcedure proc(QStringLiteral("Quarrier.Form2.PushButton8_Click"));
    // The rows are cleared before the main window is looked up, so a missing main window leaves
    // the list already empty.
    proc.step(100, [&] { ListView1->clearItems(); });
    proc.step(102, [&] {
        if (!m_mainWindow)
            throwFailure(QStringLiteral("Object variable not set"));
        m_mainWindow->show();
    });
    proc.step(104, [&] { hide(); });
}

// Closing the results window ends the program, the hidden main window too.
void Form2::closeEvent(QCloseEvent* event) {
    // The close is accepted and the program end is requested before the event loop is told to
    // quit.
    event->accept();
    requestProgramEnd();
    QApplication::quit();
}

} // namespace textquarry
