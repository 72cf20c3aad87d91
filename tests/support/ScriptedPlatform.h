#pragma once

#include "services/FailureReport.h"
#include "services/Platform.h"

#include <QList>
#include <QPoint>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace textquarry::test {

// A platform for tests: every question is recorded, and answered from the
// queue of scripted answers. A question without a scripted answer ends the
// test binary at once with a clear message, instead of waiting on a dialog.
class ScriptedPlatform : public Platform {
public:
    enum class Kind { Message, Input, OpenFile, SaveFile, Folder };
    struct Question {
        Kind kind;
        QString text; // message text or prompt
        QString title;
        MessageButtons buttons = MessageButtons::Ok;
        MessageIcon icon = MessageIcon::None;
        QString proposed;          // input box
        FileDialogRequest request; // file dialogs
    };

    // Scripted answers, used in order per kind.
    void answerMessage(MessageAnswer answer);
    void answerInput(const QString& text);
    void answerOpenFile(const QString& path);
    void answerSaveFile(const QString& path);
    void answerFolder(const QString& folder);
    // OK-only message boxes (reports, "Done.") need no script when this is on.
    void setAutoConfirmOk(bool on) { m_autoConfirmOk = on; }

    void setCursorPosition(QPoint position) { m_cursor = position; }
    void setTimeOfDay(double seconds) { m_timeOfDay = seconds; }
    // The draws to come, in order; without one a draw gives 0.5.
    void setRandomFractions(const QList<double>& fractions);
    // Scripted answers not used yet, of every kind.
    qsizetype unusedAnswers() const;

    const QList<Question>& questions() const { return m_questions; }
    QList<Question> messages() const; // only the message boxes
    const QStringList& openedOnDesktop() const { return m_opened; }
    const QString& clipboardText() const { return m_clipboard; }
    double lastSeed() const { return m_seed; }
    void clearRecord();

    MessageAnswer messageBox(const QString& text, MessageButtons buttons, MessageIcon icon,
                             const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& proposed) override;
    QString openFileDialog(const FileDialogRequest& request) override;
    QString saveFileDialog(const FileDialogRequest& request) override;
    QString browseForFolder(QWidget* owner, const QString& prompt) override;
    void openOnDesktop(const QString& folderOrAddress) override;
    void setClipboardText(const QString& text) override { m_clipboard = text; }
    QPoint cursorPosition() override { return m_cursor; }
    double timeOfDay() override { return m_timeOfDay; }
    void seedRandom(double seed) override { m_seed = seed; }
    double randomFraction() override;

private:
    QQueue<MessageAnswer> m_messageAnswers;
    QQueue<QString> m_inputAnswers;
    QQueue<QString> m_openAnswers;
    QQueue<QString> m_saveAnswers;
    QQueue<QString> m_folderAnswers;
    QQueue<double> m_fractions;
    QList<Question> m_questions;
    QStringList m_opened;
    QString m_clipboard;
    QPoint m_cursor;
    double m_timeOfDay = 0;
    double m_seed = 0;
    bool m_autoConfirmOk = true;
};

// Installs a fresh ScriptedPlatform and the dialog failure reporter for the
// lifetime of the scope (so failures become recorded "Application Error"
// boxes), points the settings store at an empty temporary folder and the
// program folder at another, and puts everything back when it ends.
class ScriptedScope {
public:
    ScriptedScope();
    ~ScriptedScope();
    ScriptedScope(const ScriptedScope&) = delete;
    ScriptedScope& operator=(const ScriptedScope&) = delete;

    ScriptedPlatform& platform() { return *m_platform; }
    // The folder the settings file lives in, and the stand-in program folder.
    QString settingsFolder() const { return m_settingsFolder.path(); }
    QString programFolder() const { return m_programFolder.path(); }

private:
    QTemporaryDir m_settingsFolder;
    QTemporaryDir m_programFolder;
    ScriptedPlatform* m_platform;
    std::unique_ptr<Platform> m_previous;
    DialogFailureReporter m_reporter;
    FailureReporter* m_previousReporter;
    QString m_previousSettingsPath;
    QString m_previousProgramFolder;
};

} // namespace textquarry::test
