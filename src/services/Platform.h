#pragma once

#include <QPoint>
#include <QString>
#include <memory>

class QWidget;

namespace textquarry {

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Warning };
enum class MessageAnswer { Ok, Yes, No };

// The common file dialog's settings. The filter has the "Name|pattern|...|"
// form, for example "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|".
struct FileDialogRequest {
    QString initialFolder;
    QString fileName;
    QString title;
    QString filter;
    int flags = 0;
};

namespace FileDialogFlags {
inline constexpr int ReadOnly = 0x1;
inline constexpr int OverwritePrompt = 0x2;
inline constexpr int AllowMultiSelect = 0x200;
inline constexpr int Explorer = 0x80000;
inline constexpr int LongNames = 0x200000;
} // namespace FileDialogFlags

// Everything that waits for a person or reaches outside the program. The
// program installs the Qt implementation; tests install a scripted one.
class Platform {
public:
    virtual ~Platform() = default;

    // A modal message box; title "" means the application title.
    virtual MessageAnswer messageBox(const QString& text, MessageButtons buttons, MessageIcon icon,
                                     const QString& title) = 0;
    // An input box; "" when cancelled. Title "" means the application title.
    virtual QString inputBox(const QString& prompt, const QString& title,
                             const QString& proposed) = 0;
    // The open-file dialog: the chosen path, "" when cancelled; several files
    // come back as the folder, NUL, name, NUL, name...
    virtual QString openFileDialog(const FileDialogRequest& request) = 0;
    // The save-file dialog: the chosen path, "" when cancelled. It never asks
    // about overwriting; the caller does.
    virtual QString saveFileDialog(const FileDialogRequest& request) = 0;
    // The folder dialog: the chosen folder, "" when cancelled.
    virtual QString browseForFolder(QWidget* owner, const QString& prompt) = 0;
    // Opens a file, folder or web address with the desktop's handler.
    virtual void openOnDesktop(const QString& folderOrAddress) = 0;
    // Puts text on the clipboard.
    virtual void setClipboardText(const QString& text) = 0;
    // The pointer's position on the screen, in pixels.
    virtual QPoint cursorPosition() = 0;
    // Seconds since midnight, with fractions.
    virtual double timeOfDay() = 0;
    // The random draw: seed, then fractions in [0, 1).
    virtual void seedRandom(double seed) = 0;
    virtual double randomFraction() = 0;

    // The installed platform; the Qt one (QtPlatform) when none is.
    static Platform& current();
    // Installs a platform; returns the one it replaces.
    static std::unique_ptr<Platform> install(std::unique_ptr<Platform> platform);

private:
    static Platform* installed();
};

} // namespace textquarry
