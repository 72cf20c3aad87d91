// The file list: adding files from the dialog, a folder tree or the samples,
// clearing it, and removing one row. The numbers passed to proc.step are the
// procedures' line numbers, which a failure report quotes.
#include "Form1.h"
#include "engine/system/Failure.h"
#include "engine/walk/FolderWalk.h"
#include "services/BrowseForFolder.h"
#include "services/GuardedProcedure.h"
#include "services/ListView.h"
#include "services/PointerShape.h"
#include "services/ProgramFolder.h"
#include "services/SettingsStore.h"
#include "services/WindowPointer.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

namespace textquarry {

namespace {

// The prompt of the folder dialog that Add All Text File(s) In Folder opens.
const QString FolderPrompt = QStringLiteral("Please select folder:");

// The list entry at a position counted from 0, failing as the list view does
// for a bad one.
const QString& entryAt(const QStringList& list, long long index) {
    // The index is a long long because the loop counters come from proc.loopCount; an index past
    // either end throws the failure rather than reading outside the list, so for a list of 3 only
    // 0 to 2 pass.
    if (index < 0 || index >= list.size())
        throwFailure(FailureText::IndexOutOfBounds);
    return list.at(index);
}

} // namespace

void Form1::PushButton6_Click() {
    GuardedProcedure proc(QStringLiteral("Quarrier.Form1.PushButton6_Click"));
    // The request is kept between uses, so the name returned by the previous dialog is dropped
    // before this one is set up.
    proc.step(100, [&] { CommonDialog1.fileName.clear(); });
    proc.step(102, [&] {
        CommonDialog1.flags = FileDialogFlags::ReadOnly | FileDialogFlags::AllowMultiSelect |
                              FileDialogFlags::Explorer | FileDialogFlags::LongNames;
    });
    proc.step(104, [&] {
        CommonDialog1.title =
            QStringLiteral("Add File(s) - Use Ctrl & Shift to select multiple files");
    });
    proc.step(106, [&] {
        CommonDialog1.filter = QStringLiteral("Text Files (*.txt;)|*.txt|All Files (*.*)|*.*|");
    });
    proc.step(108,
              [&] { CommonDialog1.fileName = Platform::current().openFileDialog(CommonDialog1); });
    if (proc.leaveIf(110, [&] { return CommonDialog1.fileName.isEmpty(); }))
        return;

    // One file comes back as its path; several as the folder, then the names,
    // separated by NUL characters.
    QStringList parts;
    // Skipping empty parts keeps a trailing or doubled NUL from giving an empty name: "C:\dir",
    // NUL, "a.txt", NUL, "b.txt", NUL gives three parts.
    proc.step(112, [&] { parts = CommonDialog1.fileName.split(QChar(0), Qt::SkipEmptyParts); });
    // A single part is a whole path and goes into the list as it stands.
    if (proc.test(114, [&] { return parts.size() == 1; })) {
        proc.step(116, [&] { ListView1->appendItem(entryAt(parts, 0)); });
        return; // 118
    }
    QString folder;
    proc.step(120, [&] { folder = entryAt(parts, 0); });
    // The names are parts 1 to size - 1 after the folder at 0; with three parts, i takes 1 and 2.
    const long long lastPart = proc.loopCount(122, [&] { return parts.size() - 1; });
    for (long long i = 1; i <= lastPart; ++i) {
        QString path;
        // JoinPath adds no second separator when the folder is a root such as "C:\", so "C:\" and
        // "a.txt" give "C:\a.txt".
        proc.step(124, [&] { path = AddFolder::JoinPath(folder, entryAt(parts, i)); });
        proc.step(126, [&] { ListView1->appendItem(path); });
        // 134: next name
    }
}

void Form1::PushButton1_Click() {
    GuardedProcedure proc(QStringLiteral("Quarrier.Form1.PushButton1_Click"));
    QString extension;
    proc.step(100, [&] {
        extension = Platform::current().inputBox(
            QStringLiteral("Enter file extension to load:\r\r(* for all files, txt for all txt "
                           "files, doc for all doc files, etc.)"),
            QString(), QStringLiteral("txt"));
    });
    // An empty answer leaves before anything is stored or a folder is asked for.
    if (proc.leaveIf(102, [&] { return extension.isEmpty(); }))
        return;
    // The extension is stored before the folder is chosen, so it is kept even when the folder
    // dialog gives no folder.
    proc.step(104, [&] { SettingsStore().write(SettingsKey::Extension, extension); });
    QString chosen;
    proc.step(106, [&] { chosen = AddFolder::BrowseForFolder(this, FolderPrompt); });
    if (proc.leaveIf(108, [&] { return chosen.isEmpty(); }))
        return;
    // While the pointer is Busy, moves over the file list leave it Busy instead of setting it back
    // to Default.
    proc.step(110, [&] { m_pointer->setValue(Pointer::Busy); });

    QStringList folders;
    // The chosen folder takes the same form as the paths the walk adds, ending in the native
    // separator.
    proc.step(112, [&] { folders = QStringList{AddFolder::WithFinalSeparator(chosen)}; });
    // With recurse true every level below is added; yieldPoint lets window events run at each
    // folder, and with no unreadable list a folder that cannot be listed is skipped without a
    // word.
    proc.step(114, [&] { AddFolder::CollectSubfolders(folders, true, {{}, yieldPoint}); });
    const long long folderCount = proc.loopCount(116, [&] { return folders.size(); });
    for (long long f = 0; f < folderCount; ++f) {
        QString folder;
        QStringList names;
        proc.step(118, [&] { folder = entryAt(folders, f); });
        proc.step(120, [&] {
            // An extension "txt" gives "*.txt", compared without case; "*" gives "*.*", which
            // matches every name.
            names = AddFolder::ListFolderFiles(folder, QStringLiteral("*.") + extension);
        });
        const long long nameCount = proc.loopCount(122, [&] { return names.size(); });
        for (long long n = 0; n < nameCount; ++n) {
            // Names beginning with "~" are left out.
            if (!proc.test(124, [&] { return AddFolder::TakesFileName(entryAt(names, n)); }))
                continue;
            QString path;
            proc.step(126, [&] { path = AddFolder::JoinPath(folder, entryAt(names, n)); });
            proc.step(128, [&] { ListView1->appendItem(path); });
        }
        // 130: next folder
    }
    proc.step(132, [&] { m_pointer->setValue(Pointer::Default); });
}

void Form1::PushButton7_Click() {
    GuardedProcedure proc(QStringLiteral("Quarrier.Form1.PushButton7_Click"));
    proc.step(100, [&] { ListView1->clearItems(); });
}

void Form1::PushButton8_Click() {
    GuardedProcedure proc(QStringLiteral("Quarrier.Form1.PushButton8_Click"));
    // The samples folder already ends in a separator, so plain concatenation at step 104 gives
    // each file's path.
    const QString samples = AddFolder::WithFinalSeparator(
        QDir::toNativeSeparators(ProgramFolder::filePath(QStringLiteral("Samples"))));
    QStringList names;
    // Every file is taken here, hidden ones included, with no "~" check, unlike the folder button.
    proc.step(100, [&] { names = AddFolder::ListFolderFiles(samples, QStringLiteral("*.*")); });
    const long long nameCount = proc.loopCount(102, [&] { return names.size(); });
    for (long long n = 0; n < nameCount; ++n)
        proc.step(104, [&] { ListView1->appendItem(samples + entryAt(names, n)); });

    MessageAnswer answer = MessageAnswer::No;
    proc.step(106, [&] {
        answer = Platform::current().messageBox(
            QStringLiteral("Would you like this software to open the folder where these sample "
                           "files are stored (so that you can view them before working with "
                           "them)?"),
            MessageButtons::YesNo, MessageIcon::None, QString());
    });
    // Only Yes opens the samples folder on the desktop.
    if (proc.test(108, [&] { return answer == MessageAnswer::Yes; }))
        proc.step(108, [&] { Platform::current().openOnDesktop(samples); });

    // Set as a user would set them, so their handlers store them.
    proc.step(110, [&] { Combo2->setCurrentIndex(2); });
    // The count lists hold "0" to "7" in order, so index 2 is "2" and index 1 is "1"; each change
    // fires the box's click handler.
    proc.step(112, [&] { Combo3->setCurrentIndex(1); });
    // setText fires textChanged, so Text1_Change handles the word as if it were typed.
    proc.step(114, [&] { Text1->setText(QStringLiteral("Zorvan")); });
}

// Delete, with or without modifier keys, removes the selected row.
void Form1::ListView1_KeyDown(int keyCode) {
    // Only the key code arrives, so modifier keys make no difference.
    if (keyCode == Qt::Key_Delete)
        removeSelectedFileRow();
}

// The event filter consumes the double click on the list's rows, so this removal is the only
// action it causes.
void Form1::ListView1_DblClick() {
    removeSelectedFileRow();
}

// Nothing happens without a selected row; a failure is ignored without a
// message.
void Form1::removeSelectedFileRow() {
    try {
        // Rows are counted from 1, so a selection of 0 means no row and fails the test.
        if (const int selected = ListView1->selectedItem())
            ListView1->removeItem(selected);
    } catch (const std::exception&) {
    }
}

} // namespace textquarry
