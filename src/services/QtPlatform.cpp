/*
 * Implements the platform with Qt's dialogs, clipboard, cursor, clock, desktop services and a
 * seeded random generator. Helpers turn the program's bar-separated filter strings into Qt name
 * filters and join a multi-file choice into one string. Each dialog is owned by the active window,
 * an empty title gives the application title, and chosen paths come back with native separators.
 */
#include "QtPlatform.h"

#include "FailureReport.h"
#include "services/ProductIdentity.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTime>
#include <QUrl>
#include <bit>

namespace textquarry {

// The QtPlatform fallback is built on first use and kept for the program's life; an installed
// platform still takes over whenever one is present, even after the fallback exists.
Platform& Platform::current() {
    if (Platform* const platform = installed())
        return *platform;
    static QtPlatform qtPlatform;
    return qtPlatform;
}

namespace {

// The wildcards of a filter pair as Qt lists them: separated by ";" or blanks
// in the pair, and "*.*" as "*", since it matches every name there, with or
// without a dot.
QStringList QtPatterns(const QString& patternText) {
    // Runs of semicolons and whitespace split the text and empty pieces are dropped, so "*.txt;"
    // gives just "*.txt".
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    QStringList patterns = patternText.split(separators, Qt::SkipEmptyParts);
    for (QString& pattern : patterns) {
        if (pattern == u"*.*")
            pattern = QStringLiteral("*");
    }
    return patterns;
}

QString titleOrApplicationTitle(const QString& title) {
    return title.isEmpty() ? QString(ProductIdentity::ApplicationTitle) : title;
}

// With no active window this is null and the dialogs open without an owner.
QWidget* dialogOwner() {
    return QApplication::activeWindow();
}

// The settings both file dialogs share: Qt's own dialog (the same on every
// desktop), the starting folder, the proposed name and the filter.
void prepareFileDialog(QFileDialog& dialog, const FileDialogRequest& request) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(request.title);
    if (!request.initialFolder.isEmpty())
        dialog.setDirectory(QDir::fromNativeSeparators(request.initialFolder));
    // An empty or unpaired filter string yields no filters, and the dialog then keeps its own.
    const QStringList filters = NameFiltersFromPattern(request.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
}

} // namespace

// Parts are read two at a time, name then patterns. "Text Files (*.txt)|*.txt|All Files
// (*.*)|*.*|" splits into five parts, the last empty, and gives "Text Files (*.txt)" and "All
// Files (*)"; the lone trailing part is ignored.
QStringList NameFiltersFromPattern(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts.at(i).trimmed();
        QStringList patterns = QtPatterns(parts.at(i + 1));
        // A pair with neither name nor patterns is dropped; a name without patterns matches every
        // file.
        if (name.isEmpty() && patterns.isEmpty())
            continue;
        if (patterns.isEmpty())
            patterns.append(QStringLiteral("*"));
        const QString patternList = u'(' + patterns.join(u' ') + u')';
        // A name that already shows its patterns, in its own spelling such as
        // "(*.txt;)" or "(*.*)", shows them once, as Qt matches them.
        static const QRegularExpression shownPatterns(QStringLiteral("\\s*\\(([^()]*)\\)$"));
        const QRegularExpressionMatch shown = shownPatterns.match(name);
        // Only an exact pattern match strips the name's own list: "Docs (*.doc)" over "*.txt"
        // keeps its text and becomes "Docs (*.doc) (*.txt)".
        if (shown.hasMatch() && QtPatterns(shown.captured(1)) == patterns)
            name.truncate(shown.capturedStart());
        // A nameless pair shows only its list: "|*.log|" gives "(*.log)".
        result.append(name.isEmpty() ? patternList : name + u' ' + patternList);
    }
    return result;
}

// For "/a/x.txt" and "/a/y.txt" this gives the folder "/a", NUL, "x.txt", NUL, "y.txt", with
// native separators; the folder is taken from the first path alone.
QString JoinChosenFiles(const QStringList& paths) {
    if (paths.isEmpty())
        return {};
    if (paths.size() == 1)
        return QDir::toNativeSeparators(paths.first());
    QString joined = QDir::toNativeSeparators(QFileInfo(paths.first()).absolutePath());
    for (const QString& path : paths) {
        joined += QChar(0);
        joined += QFileInfo(path).fileName();
    }
    return joined;
}

// CRLF has to be replaced before lone CR, or each CRLF would become two breaks; the "\r\r" in
// failure messages becomes a blank line.
QString DisplayLineBreaks(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

MessageAnswer QtPlatform::messageBox(const QString& text, MessageButtons buttons, MessageIcon icon,
                                     const QString& title) {
    const QMessageBox::Icon boxIcon =
        icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon;
    const QMessageBox::StandardButtons boxButtons =
        buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No
                                         : QMessageBox::StandardButtons(QMessageBox::Ok);
    QMessageBox box(boxIcon, titleOrApplicationTitle(title), DisplayLineBreaks(text), boxButtons,
                    dialogOwner());
    // Plain text, so a message holding "<" or "&" shows as typed instead of as markup.
    box.setTextFormat(Qt::PlainText);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        // Closing a Yes/No box without choosing counts as No.
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
}

QString QtPlatform::inputBox(const QString& prompt, const QString& title, const QString& proposed) {
    bool accepted = false;
    const QString text =
        QInputDialog::getText(dialogOwner(), titleOrApplicationTitle(title),
                              DisplayLineBreaks(prompt), QLineEdit::Normal, proposed, &accepted);
    // A cancelled dialog's text is discarded, so cancelling and accepting an empty entry both give
    // "".
    return accepted ? text : QString();
}

QString QtPlatform::openFileDialog(const FileDialogRequest& request) {
    QFileDialog dialog(dialogOwner());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Of the request's flags, only AllowMultiSelect is read; the other flags do not change either
    // file dialog.
    dialog.setFileMode(request.flags & FileDialogFlags::AllowMultiSelect
                           ? QFileDialog::ExistingFiles
                           : QFileDialog::ExistingFile);
    prepareFileDialog(dialog, request);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return JoinChosenFiles(dialog.selectedFiles());
}

QString QtPlatform::saveFileDialog(const FileDialogRequest& request) {
    QFileDialog dialog(dialogOwner());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The caller asks before overwriting, so the dialog must not.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    prepareFileDialog(dialog, request);
    // Checking for an empty selection keeps first() from being called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().first());
}

QString QtPlatform::browseForFolder(QWidget* owner, const QString& prompt) {
    // A cancelled dialog gives "", and converting the separators keeps it "".
    const QString folder = QFileDialog::getExistingDirectory(owner ? owner : dialogOwner(), prompt);
    return QDir::toNativeSeparators(folder);
}

void QtPlatform::openOnDesktop(const QString& folderOrAddress) {
    const QString path = QDir::fromNativeSeparators(folderOrAddress);
    // A path that is absolute once backslashes become slashes opens as a local file; anything
    // else, such as a web address, is read from the original text by fromUserInput.
    const QUrl url = QDir::isAbsolutePath(path) ? QUrl::fromLocalFile(path)
                                                : QUrl::fromUserInput(folderOrAddress);
    QDesktopServices::openUrl(url);
}

void QtPlatform::setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

QPoint QtPlatform::cursorPosition() {
    return QCursor::pos();
}

double QtPlatform::timeOfDay() {
    // Milliseconds since midnight divided by 1000: 13:30:15.250 gives 48615.25.
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

void QtPlatform::seedRandom(double seed) {
    // The xor of the two 32-bit halves of the double's bits lets every bit of the seed count, and
    // an equal seed replays the same fractions.
    const auto bits = std::bit_cast<quint64>(seed);
    m_random.seed(static_cast<quint32>(bits ^ (bits >> 32)));
}

double QtPlatform::randomFraction() {
    return m_random.generateDouble();
}

} // namespace textquarry
