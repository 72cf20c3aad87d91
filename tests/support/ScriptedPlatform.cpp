/*
 * Backs the test platform with one answer queue per kind of question: the answer methods fill the
 * queues, and each dialog method first records a Question, then takes the next answer of its kind,
 * ending the binary if none is queued. Recorded questions and desktop openings stay until
 * clearRecord, and unusedAnswers counts the answers still waiting. ScriptedScope swaps in a fresh
 * platform, the dialog failure reporter and two temporary folders for the settings and the program
 * placement. It saves the previous ones and restores them in reverse order when it is destroyed.
 */
#include "ScriptedPlatform.h"

#include "services/ProgramFolder.h"
#include "services/SettingsStore.h"
#include "support/WindowInternals.h"

#include <QtGlobal>

using namespace textquarry;

namespace textquarry::test {

namespace {

// Every listed case returns, so the text after the switch serves only a Kind value outside the
// enum.
const char* kindName(ScriptedPlatform::Kind kind) {
    switch (kind) {
    case ScriptedPlatform::Kind::Message:
        return "message box";
    case ScriptedPlatform::Kind::Input:
        return "input box";
    case ScriptedPlatform::Kind::OpenFile:
        return "open-file dialog";
    case ScriptedPlatform::Kind::SaveFile:
        return "save-file dialog";
    case ScriptedPlatform::Kind::Folder:
        return "folder dialog";
    }
    return "question";
}

// The question was recorded; without an answer the test cannot go on, and
// waiting would hang it, so the test binary ends here, naming the question.
template <class Answer>
Answer takeAnswer(QQueue<Answer>& answers, const ScriptedPlatform::Question& question) {
    // qFatal does not return, so dequeue is reached only when an answer is queued.
    if (answers.isEmpty())
        qFatal("ScriptedPlatform: no scripted answer for the %s \"%s\" (title \"%s\")",
               kindName(question.kind), qUtf8Printable(question.text),
               qUtf8Printable(question.title));
    return answers.dequeue();
}

} // namespace

void ScriptedPlatform::answerMessage(MessageAnswer answer) {
    m_messageAnswers.enqueue(answer);
}

void ScriptedPlatform::answerInput(const QString& text) {
    m_inputAnswers.enqueue(text);
}

void ScriptedPlatform::answerOpenFile(const QString& path) {
    m_openAnswers.enqueue(path);
}

void ScriptedPlatform::answerSaveFile(const QString& path) {
    m_saveAnswers.enqueue(path);
}

void ScriptedPlatform::answerFolder(const QString& folder) {
    m_folderAnswers.enqueue(folder);
}

// Replaces any draws still queued rather than adding to them.
void ScriptedPlatform::setRandomFractions(const QList<double>& fractions) {
    m_fractions.clear();
    for (double fraction : fractions)
        m_fractions.enqueue(fraction);
}

// Only dialog answers are counted; queued random fractions are not.
qsizetype ScriptedPlatform::unusedAnswers() const {
    return m_messageAnswers.size() + m_inputAnswers.size() + m_openAnswers.size() +
           m_saveAnswers.size() + m_folderAnswers.size();
}

QList<ScriptedPlatform::Question> ScriptedPlatform::messages() const {
    QList<Question> result;
    for (const Question& question : m_questions) {
        if (question.kind == Kind::Message)
            result.append(question);
    }
    return result;
}

// Queued answers, the clipboard and the other settings are kept; only what was recorded is
// cleared.
void ScriptedPlatform::clearRecord() {
    m_questions.clear();
    m_opened.clear();
}

MessageAnswer ScriptedPlatform::messageBox(const QString& text, MessageButtons buttons,
                                           MessageIcon icon, const QString& title) {
    Question question{Kind::Message, text, title, buttons, icon, {}, {}};
    m_questions.append(question);
    // The question is recorded before this check, so auto-confirmed boxes still appear in
    // questions() and messages(); only buttons of exactly Ok are confirmed here, and any other set
    // takes a scripted answer.
    if (m_autoConfirmOk && buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    return takeAnswer(m_messageAnswers, question);
}

QString ScriptedPlatform::inputBox(const QString& prompt, const QString& title,
                                   const QString& proposed) {
    Question question{Kind::Input,       prompt,   title, MessageButtons::Ok,
                      MessageIcon::None, proposed, {}};
    m_questions.append(question);
    return takeAnswer(m_inputAnswers, question);
}

QString ScriptedPlatform::openFileDialog(const FileDialogRequest& request) {
    // The request title serves as both text and title, so the fatal message for a missing answer
    // can name the dialog.
    Question question{
        Kind::OpenFile, request.title, request.title, MessageButtons::Ok, MessageIcon::None, {},
        request};
    m_questions.append(question);
    return takeAnswer(m_openAnswers, question);
}

QString ScriptedPlatform::saveFileDialog(const FileDialogRequest& request) {
    Question question{
        Kind::SaveFile, request.title, request.title, MessageButtons::Ok, MessageIcon::None, {},
        request};
    m_questions.append(question);
    return takeAnswer(m_saveAnswers, question);
}

QString ScriptedPlatform::browseForFolder(QWidget*, const QString& prompt) {
    // A folder dialog has no title, so the fatal message shows an empty one.
    Question question{Kind::Folder, prompt, {}, MessageButtons::Ok, MessageIcon::None, {}, {}};
    m_questions.append(question);
    return takeAnswer(m_folderAnswers, question);
}

void ScriptedPlatform::openOnDesktop(const QString& folderOrAddress) {
    m_opened.append(folderOrAddress);
}

// An empty queue gives 0.5 on every draw.
double ScriptedPlatform::randomFraction() {
    return m_fractions.isEmpty() ? 0.5 : m_fractions.dequeue();
}

ScriptedScope::ScriptedScope()
    : m_platform(nullptr), m_previousReporter(&FailureReporter::current()),
      m_previousSettingsPath(textquarry::test::SettingsFolder::current()),
      m_previousProgramFolder(textquarry::test::ProgramPlacement::current()) {
    // The temporary folders are members declared first, so they already exist at this check, and
    // the previous reporter and folders were read in the initializer list before anything is
    // replaced.
    if (!m_settingsFolder.isValid() || !m_programFolder.isValid())
        qFatal("ScriptedScope: cannot create a temporary folder");
    auto platform = std::make_unique<ScriptedPlatform>();
    m_platform = platform.get();
    // The previous platform is held in m_previous to be put back, while m_platform only points
    // into the installed one.
    m_previous = Platform::install(std::move(platform));
    FailureReporter::install(&m_reporter);
    textquarry::test::SettingsFolder::set(m_settingsFolder.path());
    textquarry::test::ProgramPlacement::set(m_programFolder.path());
}

// Restores in the reverse order of the constructor, with the platform last.
ScriptedScope::~ScriptedScope() {
    textquarry::test::ProgramPlacement::set(m_previousProgramFolder);
    textquarry::test::SettingsFolder::set(m_previousSettingsPath);
    FailureReporter::install(m_previousReporter);
    Platform::install(std::move(m_previous));
}

} // namespace textquarry::test
