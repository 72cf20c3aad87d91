/*
 * Checks that a ScriptedScope makes a ScriptedPlatform the current Platform while it lives. The
 * platform hands back scripted answers in order and records every question asked. When the scope
 * ends, the previous platform, failure reporter, program folder and settings file come back. A
 * question with no scripted answer must end the process, so that case runs this same binary again
 * as a child with TQ_ASK_UNSCRIPTED set; main sees the variable and asks one unscripted question
 * instead of running the tests, and the parent checks the child's exit and its standard error.
 * Other slots cover nested scopes, failures from GuardedProcedure turning into recorded boxes, and
 * the fixed cursor, clock and random values the platform returns.
 */
#include "services/GuardedProcedure.h"
#include "services/FailureReport.h"
#include "services/ProgramFolder.h"
#include "services/QtPlatform.h"
#include "services/SettingsStore.h"
#include "support/ScriptedPlatform.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

using namespace textquarry;
using textquarry::test::ScriptedPlatform;
using textquarry::test::ScriptedScope;

namespace {

// The question a child run of this binary asks without a script.
constexpr char ChildQuestionVariable[] = "TQ_ASK_UNSCRIPTED";

// Runs only in the child process: opens a fresh scope with nothing scripted and asks one question
// of the given kind, which should end the process. The return of 0 is reached only if it does not,
// and the parent then fails on that zero exit code. An unknown kind asks nothing and also returns
// 0.
int askUnscripted(const QString& kind) {
    ScriptedScope scope;
    if (kind == u"input") {
        scope.platform().inputBox(QStringLiteral("Enter file extension:"), QString(),
                                  QStringLiteral("txt"));
    } else if (kind == u"yesno") {
        scope.platform().messageBox(QStringLiteral("File exists. Overwrite?"),
                                    MessageButtons::YesNo, MessageIcon::None, QString());
    } else if (kind == u"ok") {
        // Turns off the automatic answer to OK-only boxes, so this box also needs a scripted
        // answer; with it on, the box would answer itself and nothing would end.
        scope.platform().setAutoConfirmOk(false);
        scope.platform().messageBox(QStringLiteral("Done."), MessageButtons::Ok, MessageIcon::None,
                                    QString());
    } else if (kind == u"save") {
        // The third field is the dialog title, which the parent expects to find in the child's
        // error text.
        scope.platform().saveFileDialog({QString(), QStringLiteral("results.txt"),
                                         QStringLiteral("Save Results"), QString(), 0});
    } else if (kind == u"folder") {
        scope.platform().browseForFolder(nullptr, QStringLiteral("Please select folder:"));
    }
    return 0;
}

} // namespace

class ScriptedPlatformTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answersInOrderAndRecords();
    void okBoxesAnswerThemselves();
    void unscriptedQuestionEndsTheTest_data();
    void unscriptedQuestionEndsTheTest();
    void scopeInstallsAndRestores();
    void scopesNest();
    void failuresBecomeRecordedBoxes();
    void fixedClockPointerAndDraws();
};

// Queues seven answers across five kinds and checks that each call gets them in scripted order,
// that an empty input string counts as a real answer, and that each question lands in questions()
// with its arguments.
void ScriptedPlatformTest::answersInOrderAndRecords() {
    ScriptedScope scope;
    ScriptedPlatform& platform = scope.platform();
    platform.answerMessage(MessageAnswer::Yes);
    platform.answerMessage(MessageAnswer::No);
    platform.answerInput(QStringLiteral("doc"));
    platform.answerInput(QString());
    platform.answerOpenFile(QStringLiteral("/data/a.txt"));
    platform.answerSaveFile(QStringLiteral("/data/results.txt"));
    platform.answerFolder(QStringLiteral("/data"));

    Platform& current = Platform::current();
    QCOMPARE(&current, static_cast<Platform*>(&platform));
    QCOMPARE(current.messageBox(QStringLiteral("Overwrite?"), MessageButtons::YesNo,
                                MessageIcon::None, QString()),
             MessageAnswer::Yes);
    QCOMPARE(current.messageBox(QStringLiteral("Open the folder?"), MessageButtons::YesNo,
                                MessageIcon::None, QStringLiteral("Samples")),
             MessageAnswer::No);
    QCOMPARE(current.inputBox(QStringLiteral("Extension:"), QString(), QStringLiteral("txt")),
             QStringLiteral("doc"));
    QCOMPARE(current.inputBox(QStringLiteral("Extension:"), QString(), QStringLiteral("doc")),
             QString());
    const FileDialogRequest open{QStringLiteral("/data"), QString(), QStringLiteral("Add"),
                                 QStringLiteral("Text|*.txt|"), FileDialogFlags::AllowMultiSelect};
    QCOMPARE(current.openFileDialog(open), QStringLiteral("/data/a.txt"));
    QCOMPARE(current.saveFileDialog({}), QStringLiteral("/data/results.txt"));
    QCOMPARE(current.browseForFolder(nullptr, QStringLiteral("Please select folder:")),
             QStringLiteral("/data"));
    // Opening on the desktop asks nothing, so it is not one of the seven questions; it is kept in
    // openedOnDesktop() instead.
    current.openOnDesktop(QStringLiteral("/data/Samples"));

    const QList<ScriptedPlatform::Question>& asked = platform.questions();
    QCOMPARE(asked.size(), 7);
    QCOMPARE(asked.at(0).kind, ScriptedPlatform::Kind::Message);
    QCOMPARE(asked.at(0).buttons, MessageButtons::YesNo);
    QCOMPARE(asked.at(1).title, QStringLiteral("Samples"));
    QCOMPARE(asked.at(2).kind, ScriptedPlatform::Kind::Input);
    QCOMPARE(asked.at(2).proposed, QStringLiteral("txt"));
    QCOMPARE(asked.at(4).kind, ScriptedPlatform::Kind::OpenFile);
    QCOMPARE(asked.at(4).request.filter, QStringLiteral("Text|*.txt|"));
    QCOMPARE(asked.at(4).request.flags, FileDialogFlags::AllowMultiSelect);
    QCOMPARE(asked.at(5).kind, ScriptedPlatform::Kind::SaveFile);
    QCOMPARE(asked.at(6).kind, ScriptedPlatform::Kind::Folder);
    QCOMPARE(asked.at(6).text, QStringLiteral("Please select folder:"));
    // Only the two message boxes out of the seven questions appear in messages().
    QCOMPARE(platform.messages().size(), 2);
    QCOMPARE(platform.openedOnDesktop(), QStringList{QStringLiteral("/data/Samples")});
    // Zero shows that every queued answer was consumed, the empty input included.
    QCOMPARE(platform.unusedAnswers(), 0);

    // Clearing the record empties both lists; the scripted answers are already used up by this
    // point.
    platform.clearRecord();
    QVERIFY(platform.questions().isEmpty());
    QVERIFY(platform.openedOnDesktop().isEmpty());
}

// While auto-confirm is on, as it is by default, an OK-only box returns Ok without taking from the
// queue but is still recorded in messages(). Once auto-confirm is off, an OK box takes its answer
// from the queue like any other box.
void ScriptedPlatformTest::okBoxesAnswerThemselves() {
    ScriptedScope scope;
    ScriptedPlatform& platform = scope.platform();
    platform.answerMessage(MessageAnswer::No);

    // An OK box in between does not use up the answer meant for the question.
    QCOMPARE(platform.messageBox(QStringLiteral("Done."), MessageButtons::Ok, MessageIcon::None,
                                 QString()),
             MessageAnswer::Ok);
    QCOMPARE(platform.messageBox(QStringLiteral("Overwrite?"), MessageButtons::YesNo,
                                 MessageIcon::None, QString()),
             MessageAnswer::No);
    QCOMPARE(platform.messages().size(), 2);
    QCOMPARE(platform.messages().first().text, QStringLiteral("Done."));

    platform.setAutoConfirmOk(false);
    platform.answerMessage(MessageAnswer::Ok);
    QCOMPARE(platform.messageBox(QStringLiteral("No files added."), MessageButtons::Ok,
                                 MessageIcon::None, QString()),
             MessageAnswer::Ok);
    // Zero confirms that the scripted Ok was taken by the OK box rather than left over.
    QCOMPARE(platform.unusedAnswers(), 0);
}

// Each row pairs a kind that askUnscripted understands with text that must appear in the child's
// error output, so the failure names the question that was asked.
void ScriptedPlatformTest::unscriptedQuestionEndsTheTest_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("named");

    QTest::newRow("input box") << QStringLiteral("input")
                               << QStringLiteral("Enter file extension:");
    QTest::newRow("yes/no box") << QStringLiteral("yesno")
                                << QStringLiteral("File exists. Overwrite?");
    QTest::newRow("OK box without auto answer") << QStringLiteral("ok") << QStringLiteral("Done.");
    QTest::newRow("save dialog") << QStringLiteral("save") << QStringLiteral("Save Results");
    QTest::newRow("folder dialog")
        << QStringLiteral("folder") << QStringLiteral("Please select folder:");
}

// The unscripted question is meant to end its process, so it is provoked in a child run of this
// executable rather than in the test process itself.
void ScriptedPlatformTest::unscriptedQuestionEndsTheTest() {
    QFETCH(QString, kind);
    QFETCH(QString, named);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildQuestionVariable), kind);
    // The offscreen platform lets the child create its QApplication without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);

    // No arguments are passed: main chooses the child path from the environment alone.
    child.start(QCoreApplication::applicationFilePath(), {});
    // Sixty seconds bound a hanging child, so the test fails instead of waiting for ever.
    QVERIFY(child.waitForFinished(60'000));

    // Either a crash or a nonzero exit counts as ending the test; the clean exit 0 from
    // askUnscripted does not.
    QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
    const QString errors = QString::fromUtf8(child.readAllStandardError());
    // If either phrase is missing, QVERIFY2 prints the whole error text.
    QVERIFY2(errors.contains(QStringLiteral("no scripted answer")), qPrintable(errors));
    QVERIFY2(errors.contains(named), qPrintable(errors));
}

// Outside any scope the current platform is a QtPlatform. Inside, the scope swaps in its own
// platform, a DialogFailureReporter, its own program folder and a settings folder outside the
// user's config location. On destruction it puts each one back and removes the settings folder,
// even though a file was written there.
void ScriptedPlatformTest::scopeInstallsAndRestores() {
    Platform* const before = &Platform::current();
    QVERIFY(dynamic_cast<QtPlatform*>(before));
    FailureReporter* const reporterBefore = &FailureReporter::current();
    const QString programBefore = ProgramFolder::path();
    QString settingsFolder;
    {
        ScriptedScope scope;
        settingsFolder = scope.settingsFolder();
        QCOMPARE(&Platform::current(), static_cast<Platform*>(&scope.platform()));
        QVERIFY(dynamic_cast<DialogFailureReporter*>(&FailureReporter::current()));
        QCOMPARE(ProgramFolder::path(), scope.programFolder());
        QVERIFY(SettingsStore::fileName().startsWith(settingsFolder));
        QVERIFY(!settingsFolder.startsWith(
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
        // Writing a value makes the settings file exist, so the later check shows that a folder
        // with content was removed.
        SettingsStore().write(SettingsKey::Text1, QStringLiteral("kept"));
        QVERIFY(QFileInfo::exists(SettingsStore::fileName()));
    }
    QCOMPARE(&Platform::current(), before);
    QCOMPARE(&FailureReporter::current(), reporterBefore);
    QCOMPARE(ProgramFolder::path(), programBefore);
    // The restored path is the executable's folder, the value used outside any scope.
    QCOMPARE(ProgramFolder::path(), QCoreApplication::applicationDirPath());
    QVERIFY(!QDir(settingsFolder).exists());
    QVERIFY(!SettingsStore::fileName().startsWith(settingsFolder));
}

// An inner scope gets a settings store of its own, so the outer value is invisible inside it.
// Closing the inner scope brings back the outer platform, folder and stored value unchanged.
void ScriptedPlatformTest::scopesNest() {
    ScriptedScope outer;
    SettingsStore().write(SettingsKey::Text1, QStringLiteral("outer"));
    {
        ScriptedScope inner;
        QCOMPARE(SettingsStore().read(SettingsKey::Text1, QString()), QString());
        QCOMPARE(&Platform::current(), static_cast<Platform*>(&inner.platform()));
    }
    QCOMPARE(&Platform::current(), static_cast<Platform*>(&outer.platform()));
    QCOMPARE(ProgramFolder::path(), outer.programFolder());
    QCOMPARE(SettingsStore().read(SettingsKey::Text1, QString()), QStringLiteral("outer"));
}

// A throw inside a GuardedProcedure step is caught and reported as a box on the current platform.
// Under a scope that box is recorded with the title Application Error and the text FailureMessage
// builds from the procedure name, step 102 and the exception's message.
void ScriptedPlatformTest::failuresBecomeRecordedBoxes() {
    ScriptedScope scope;
    GuardedProcedure proc(QStringLiteral("Quarrier.Form1.PushButton7_Click"));

    proc.step(102, [] { throw std::runtime_error("Disk full"); });

    QCOMPARE(scope.platform().messages().size(), 1);
    const ScriptedPlatform::Question box = scope.platform().messages().first();
    QCOMPARE(box.title, QStringLiteral("Application Error"));
    QCOMPARE(box.text, FailureMessage(QStringLiteral("Quarrier.Form1.PushButton7_Click"), 102,
                                      QStringLiteral("Disk full")));
}

// The cursor and the clock return the values set here, seedRandom is kept for lastSeed(), and
// random fractions come from the list in order.
void ScriptedPlatformTest::fixedClockPointerAndDraws() {
    ScriptedScope scope;
    ScriptedPlatform& platform = scope.platform();
    platform.setCursorPosition(QPoint(120, 45));
    platform.setTimeOfDay(3600.25);
    platform.setRandomFractions({0.009, 0.75});
    platform.seedRandom(3600.25);

    QCOMPARE(Platform::current().cursorPosition(), QPoint(120, 45));
    QCOMPARE(Platform::current().timeOfDay(), 3600.25);
    QCOMPARE(platform.lastSeed(), 3600.25);
    QCOMPARE(Platform::current().randomFraction(), 0.009);
    QCOMPARE(Platform::current().randomFraction(), 0.75);
    // The list runs out after two draws, and the platform then returns 0.5.
    QCOMPARE(Platform::current().randomFraction(), 0.5);
}

// One binary serves both as test runner and as child: a non-empty TQ_ASK_UNSCRIPTED marks a child
// started by unscriptedQuestionEndsTheTest, which asks its question and returns before any test
// runs.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QString childQuestion = qEnvironmentVariable(ChildQuestionVariable);
    if (!childQuestion.isEmpty())
        return askUnscripted(childQuestion);
    ScriptedPlatformTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scriptedplatform.moc"
