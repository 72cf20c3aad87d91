#pragma once

#include "Platform.h"

#include <QRandomGenerator>
#include <QStringList>

namespace textquarry {

// The platform of the running program: Qt's message and input boxes, Qt's
// own file dialogs, the desktop services and the system clock.
class QtPlatform : public Platform {
public:
    MessageAnswer messageBox(const QString& text, MessageButtons buttons, MessageIcon icon,
                             const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& proposed) override;
    QString openFileDialog(const FileDialogRequest& request) override;
    QString saveFileDialog(const FileDialogRequest& request) override;
    QString browseForFolder(QWidget* owner, const QString& prompt) override;
    void openOnDesktop(const QString& folderOrAddress) override;
    void setClipboardText(const QString& text) override;
    QPoint cursorPosition() override;
    double timeOfDay() override;
    void seedRandom(double seed) override;
    double randomFraction() override;

private:
    QRandomGenerator m_random;
};

// "Text Files (*.txt)|*.txt|All Files|*.*|" as Qt name filters: one
// "Name (patterns)" entry per pair, each pattern shown once. "*.*" matches
// every name, as it does on the systems whose filter form this is.
QStringList NameFiltersFromPattern(const QString& filter);

// The answer of an open-file dialog: one path as it is; several as the
// folder, NUL, name, NUL, name...
QString JoinChosenFiles(const QStringList& paths);

// Message text for display: a carriage return, alone or before a line feed,
// breaks the line.
QString DisplayLineBreaks(const QString& text);

} // namespace textquarry
