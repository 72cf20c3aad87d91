/*
 * Drives the main form's file-list buttons through a scripted platform that answers dialogs in
 * advance and records every question, message and desktop open. Each test gets a fresh
 * ScriptedScope and Form1 from init, plus a temporary tree with plain, ~ and dot names, nested
 * folders and a file without an extension. A test queues its answers on the platform, clicks a
 * button, then compares the list rows and the recorded requests. cleanup destroys the form before
 * the scope and empties the tree, so every test starts from the same files.
 */
#include "MainWindowTesting.h"
#include "engine/system/Failure.h"
#include "mainwindow/Form1.h"
#include "services/FailureReport.h"
#include "services/ListView.h"
#include "services/PointerShape.h"
#include "services/ProductIdentity.h"
#include "services/WindowPointer.h"
#include "services/YieldPoint.h"
#include "support/TreeBuilder.h"
#include "support/WindowInternals.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace textquarry;

using namespace Qt::StringLiterals;
using textquarry::MessageAnswer;
using textquarry::test::absentValue;
using textquarry::test::failureLines;
using textquarry::test::plainMessages;
using textquarry::test::ScriptedPlatform;
using textquarry::test::ScriptedScope;
using textquarry::test::stored;
using textquarry::test::texts;
using textquarry::test::TreeBuilder;

namespace {

// Expected prompt of the extension input, compared verbatim, including the two carriage returns.
const QString FolderQuestion = u"Enter file extension to load:\r\r(* for all files, txt for all "
                               u"txt files, doc for all doc files, etc.)"_s;
// Expected yes/no question shown after the sample files are loaded.
const QString SamplesQuestion =
    u"Would you like this software to open the folder where these sample files are stored (so "
    u"that you can view them before working with them)?"_s;

// A platform whose desktop cannot open anything.
class DesktopFailingPlatform : public ScriptedPlatform {
public:
    // Any attempt to open a folder raises a failure, so the form's error-reporting path runs in
    // the middle of the samples button.
    void openOnDesktop(const QString&) override { textquarry::throwFailure("Access denied"); }
};

} // namespace

// The file list: the dialog, the folder walk, the samples, clearing, and
// removing one row.
class TestForm1FileList : public QObject {
    Q_OBJECT

private:
    // The scope owns the scripted platform and storage that the form uses; cleanup resets the form
    // first so it never outlives them.
    std::unique_ptr<ScriptedScope> m_scope;
    std::unique_ptr<Form1> m_form;
    QTemporaryDir m_tree;

    // Only valid between init and cleanup, while m_scope exists.
    ScriptedPlatform& platform() { return m_scope->platform(); }

    // ListView positions are 1-based, so the loop runs from 1 through itemCount inclusive.
    QStringList rows() const {
        QStringList list;
        for (int position = 1; position <= m_form->ListView1->itemCount(); ++position)
            list.append(m_form->ListView1->itemText(position));
        return list;
    }

    // Appends straight to the list without any dialog, so the platform records no question for
    // these rows.
    void addRows(const QStringList& paths) {
        for (const QString& path : paths)
            m_form->ListView1->appendItem(path);
    }

    // Answers the two questions of the folder button and presses it.
    void addFolder(const QString& extension, const QString& folder) {
        // Answers are queued in the order the button asks: the extension input first, then the
        // folder dialog.
        platform().answerInput(extension);
        platform().answerFolder(folder);
        m_form->PushButton1->click();
    }

private Q_SLOTS:
    // Form_Load runs here, so every test starts from a loaded form with its options restored.
    void init() {
        m_scope = std::make_unique<ScriptedScope>();
        m_form = std::make_unique<Form1>();
        m_form->Form_Load();
        QVERIFY(m_tree.isValid());
        // Each relative path becomes a file under the temporary folder; a path with a slash also
        // creates its subfolders.
        TreeBuilder tree(m_tree.path());
        for (const char* file :
             {"b.txt", "a.txt", "notes.doc", "~lock.txt", ".profile.txt", "plain", "logs/app.txt",
              "logs/old/2023.txt", "mail/in.txt", ".cache/c.txt"})
            tree.file(QString::fromLatin1(file));
    }

    // Removing and recreating the folder drops anything a test added, leaving an empty folder for
    // the next init to fill.
    void cleanup() {
        m_form.reset();
        m_scope.reset();
        QDir(m_tree.path()).removeRecursively();
        QDir().mkpath(m_tree.path());
    }

    void addTextFiles_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("expected");
        const QString sep = QDir::separator();
        // A single selection comes back as a full path and is added unchanged.
        QTest::newRow("one file") << sep + u"data"_s + sep + u"a.txt"_s
                                  << QStringList{sep + u"data"_s + sep + u"a.txt"_s};
        // A multiple selection comes back as the folder, then each name, separated by NUL
        // characters; each name is joined to the folder, keeping the dialog's order and ~ names.
        QTest::newRow("several files, in the dialog's order")
            << sep + u"data"_s + QChar(0) + u"b.txt"_s + QChar(0) + u"a.log"_s + QChar(0) +
                   u"~c.txt"_s
            << QStringList{sep + u"data"_s + sep + u"b.txt"_s, sep + u"data"_s + sep + u"a.log"_s,
                           sep + u"data"_s + sep + u"~c.txt"_s};
        // When the folder is the root separator itself, the join must not double it: the separator
        // plus a.txt gives one separator before the name.
        QTest::newRow("several files in a root folder")
            << sep + QChar(0) + u"a.txt"_s + QChar(0) + u"b.txt"_s
            << QStringList{sep + u"a.txt"_s, sep + u"b.txt"_s};
        // An empty answer means the dialog was cancelled, so nothing is added.
        QTest::newRow("cancelled") << QString() << QStringList();
    }

    void addTextFiles() {
        QFETCH(QString, answer);
        QFETCH(QStringList, expected);
        // The existing row checks that new paths are appended after it, not put in its place.
        addRows({u"first"_s});
        platform().answerOpenFile(answer);
        m_form->PushButton6->click();

        QCOMPARE(rows(), QStringList{u"first"_s} + expected);
        QCOMPARE(platform().questions().size(), 1);
        const textquarry::FileDialogRequest& request = platform().questions()[0].request;
        QCOMPARE(platform().questions()[0].kind, ScriptedPlatform::Kind::OpenFile);
        QCOMPARE(request.title, u"Add File(s) - Use Ctrl & Shift to select multiple files"_s);
        QCOMPARE(request.filter, u"Text Files (*.txt;)|*.txt|All Files (*.*)|*.*|"_s);
        QCOMPARE(request.flags, 0x280201);
        QCOMPARE(request.fileName, QString());
    }

    // The dialog opens with no file name, whatever the last one returned.
    void addTextFilesStartsWithoutName() {
        // One answer per click: the second click is cancelled, so only the first file is listed.
        platform().answerOpenFile(u"/data/a.txt"_s);
        platform().answerOpenFile(QString());
        m_form->PushButton6->click();
        m_form->PushButton6->click();
        // The second request still has an empty file name, although the first dialog returned a
        // path.
        QCOMPARE(platform().questions()[1].request.fileName, QString());
        QCOMPARE(rows(), QStringList{u"/data/a.txt"_s});
    }

    void addFolder_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("txt: chosen folder first, then each level, no ~ names")
            << u"txt"_s << u""_s
            << texts({".profile.txt", "a.txt", "b.txt", "logs/app.txt", "mail/in.txt",
                      "logs/old/2023.txt"});
        // Appending "/" to the tree path gives a folder ending in the separator; the rows are the
        // same, with no doubled separator.
        QTest::newRow("folder ending in the separator")
            << u"txt"_s << u"/"_s
            << texts({".profile.txt", "a.txt", "b.txt", "logs/app.txt", "mail/in.txt",
                      "logs/old/2023.txt"});
        // Starting in logs lists only that subtree.
        QTest::newRow("* for every file")
            << u"*"_s << u"/logs"_s << texts({"logs/app.txt", "logs/old/2023.txt"});
        // * also matches notes.doc and plain, a file without an extension.
        QTest::newRow("* also without an extension")
            << u"*"_s << u""_s
            << texts({".profile.txt", "a.txt", "b.txt", "notes.doc", "plain", "logs/app.txt",
                      "mail/in.txt", "logs/old/2023.txt"});
        QTest::newRow("doc") << u"doc"_s << u""_s << texts({"notes.doc"});
        // The answer is used as typed, so ".txt" builds the pattern *..txt, which matches none of
        // the files.
        QTest::newRow("the answer as typed: .txt gives *..txt")
            << u".txt"_s << u""_s << QStringList();
    }

    void addFolder() {
        QFETCH(QString, extension);
        QFETCH(QString, folder);
        QFETCH(QStringList, expected);
        // The folder answer is the tree path plus the row's suffix in native separators, as a
        // folder dialog would return it.
        const QString chosen = QDir::toNativeSeparators(m_tree.path() + folder);

        // The pointer is busy while the tree is walked.
        textquarry::test::YieldControl::setEveryCall(true);
        // With yielding on every call, the zero-delay timer can only fire while the walk yields to
        // the event loop, so it samples the pointer during the walk; if it never fires, -1 stays
        // and the compare fails.
        int pointerDuringWalk = -1;
        QTimer::singleShot(0, this, [&] { pointerDuringWalk = m_form->pointer().value(); });
        addFolder(extension, chosen);
        textquarry::test::YieldControl::setEveryCall(false);

        // native() turns the expected relative paths into native absolute paths under the tree.
        QCOMPARE(rows(), TreeBuilder(m_tree.path()).native(expected));
        // The extension is stored exactly as typed.
        QCOMPARE(stored("Extension"), extension);
        QCOMPARE(pointerDuringWalk, textquarry::Pointer::Busy);
        QCOMPARE(m_form->pointer().value(), textquarry::Pointer::Default);

        const auto& questions = platform().questions();
        QCOMPARE(questions.size(), 2);
        QCOMPARE(questions[0].kind, ScriptedPlatform::Kind::Input);
        QCOMPARE(questions[0].text, FolderQuestion);
        QCOMPARE(questions[0].title, QString());
        // In a fresh scope the input proposes txt.
        QCOMPARE(questions[0].proposed, u"txt"_s);
        QCOMPARE(questions[1].kind, ScriptedPlatform::Kind::Folder);
        QCOMPARE(questions[1].text, u"Please select folder:"_s);
    }

    // Walking the same folder again appends its files again; rows are not de-duplicated.
    void addFolderTwice() {
        addFolder(u"txt"_s, QDir::toNativeSeparators(m_tree.path() + u"/logs"_s));
        addFolder(u"txt"_s, QDir::toNativeSeparators(m_tree.path() + u"/logs"_s));
        const QStringList once =
            TreeBuilder(m_tree.path()).native(texts({"logs/app.txt", "logs/old/2023.txt"}));
        QCOMPARE(rows(), once + once);
    }

    // An empty input counts as a cancel: the folder is never asked for, nothing is stored, and the
    // pointer is back to default.
    void addFolderCancelledAtTheExtension() {
        platform().answerInput(QString());
        m_form->PushButton1->click();
        QCOMPARE(rows(), QStringList());
        QCOMPARE(stored("Extension"), absentValue());
        QCOMPARE(platform().questions().size(), 1);
        QCOMPARE(m_form->pointer().value(), textquarry::Pointer::Default);
    }

    // The answer is stored before the folder is asked for.
    void addFolderCancelledAtTheFolder() {
        // An empty folder answer cancels at the second question.
        addFolder(u"doc"_s, QString());
        QCOMPARE(rows(), QStringList());
        QCOMPARE(stored("Extension"), u"doc"_s);
        QCOMPARE(m_form->pointer().value(), textquarry::Pointer::Default);
    }

    // Clear List empties the rows without asking anything and leaves the search word as it was.
    void clearList() {
        addRows({u"a"_s, u"b"_s});
        m_form->Text1->setText(u"kept"_s);
        m_form->PushButton7->click();
        QCOMPARE(rows(), QStringList());
        QCOMPARE(m_form->Text1->text(), u"kept"_s);
        QVERIFY(platform().questions().isEmpty());
    }

    void loadSamples_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<MessageAnswer>("answer");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("opened");
        // Samples are listed whatever their extension, including ~ names, unlike the folder walk.
        QTest::newRow("samples, yes")
            << texts({"one.log", "two.csv", "~three.txt"}) << MessageAnswer::Yes
            << texts({"one.log", "two.csv", "~three.txt"}) << true;
        QTest::newRow("samples, no")
            << texts({"one.log"}) << MessageAnswer::No << texts({"one.log"}) << false;
        // Without a sample folder no rows are added, but the question is still asked and a Yes
        // still opens the folder.
        QTest::newRow("no sample folder")
            << QStringList() << MessageAnswer::Yes << QStringList() << true;
    }

    void loadSamples() {
        QFETCH(QStringList, files);
        QFETCH(MessageAnswer, answer);
        QFETCH(QStringList, expected);
        QFETCH(bool, opened);
        // Sample files are created in Samples under the scope's program folder, where the button
        // looks for them.
        TreeBuilder program(m_scope->programFolder());
        for (const QString& file : files)
            program.file(u"Samples/"_s + file);
        // The mode is set first; it is still 4 afterwards, so loading samples does not change the
        // mode.
        m_form->Combo1->setCurrentIndex(4);
        platform().answerMessage(answer);

        m_form->PushButton8->click();

        QStringList expectedRows;
        for (const QString& name : expected)
            expectedRows.append(program.native(u"Samples/"_s + name));
        QCOMPARE(rows(), expectedRows);
        QCOMPARE(platform().messages().size(), 1);
        QCOMPARE(platform().messages()[0].text, SamplesQuestion);
        QCOMPARE(platform().messages()[0].buttons, textquarry::MessageButtons::YesNo);
        QCOMPARE(platform().messages()[0].icon, textquarry::MessageIcon::None);
        QCOMPARE(platform().messages()[0].title, QString());
        // Only a Yes hands the Samples folder, with a trailing separator, to the desktop.
        QCOMPARE(platform().openedOnDesktop(),
                 opened ? QStringList{program.native(u"Samples/"_s)} : QStringList());

        // Loading samples also sets X to 2, Y to 1 and a search word, and writes each of them to
        // storage.
        QCOMPARE(m_form->Combo2->currentText(), u"2"_s);
        QCOMPARE(m_form->Combo3->currentText(), u"1"_s);
        QCOMPARE(m_form->Text1->text(), u"Zorvan"_s);
        QCOMPARE(m_form->Combo1->currentIndex(), 4);
        QCOMPARE(stored("Combo2"), u"2"_s);
        QCOMPARE(stored("Combo3"), u"1"_s);
        QCOMPARE(stored("Text1"), u"Zorvan"_s);
    }

    // A step that fails is reported with its line number; the next steps run.
    void failureIsReportedAndTheNextStepRuns() {
        // install returns the previous platform, which is put back before any compare, because a
        // failing QCOMPARE returns at once and would leave the failing platform installed.
        auto scripted = textquarry::Platform::install(std::make_unique<DesktopFailingPlatform>());
        // The cast holds because DesktopFailingPlatform derives from ScriptedPlatform.
        auto& failing = static_cast<ScriptedPlatform&>(textquarry::Platform::current());
        failing.answerMessage(MessageAnswer::Yes);

        m_form->PushButton8->click();

        // The messages are copied out before reinstalling the old platform destroys the failing
        // one.
        const auto messages = failing.messages();
        textquarry::Platform::install(std::move(scripted));
        // First the samples question, then the error report.
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[1].title, u"Application Error"_s);
        QCOMPARE(messages[1].text, textquarry::FailureMessage(u"Quarrier.Form1.PushButton8_Click"_s,
                                                              108, u"Access denied"_s));
        // The steps after the failing desktop open still ran, so the counts and word are set.
        QCOMPARE(m_form->Combo2->currentText(), u"2"_s);
        QCOMPARE(m_form->Combo3->currentText(), u"1"_s);
        QCOMPARE(m_form->Text1->text(), u"Zorvan"_s);
    }

    // Help shows one OK message with no icon and the default title.
    void help() {
        m_form->PushButton4->click();
        QCOMPARE(platform().messages().size(), 1);
        const auto message = platform().messages()[0];
        QCOMPARE(message.text, u"Please email "_s + ProductIdentity::SupportAddress +
                                   u" if you have any questions or need features added."_s);
        QCOMPARE(message.buttons, textquarry::MessageButtons::Ok);
        QCOMPARE(message.icon, textquarry::MessageIcon::None);
        QCOMPARE(message.title, QString());
    }

    void removeRow_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QStringList>("expected");
        const QStringList all = texts({"one", "two", "three"});
        // selected is a 1-based row position; 0 means no row is selected.
        QTest::newRow("Delete, second row")
            << 2 << true << Qt::KeyboardModifiers() << texts({"one", "three"});
        // Shift+Delete removes the row just like Delete.
        QTest::newRow("Shift+Delete, last row")
            << 3 << true << Qt::KeyboardModifiers(Qt::ShiftModifier) << texts({"one", "two"});
        QTest::newRow("Delete, nothing selected") << 0 << true << Qt::KeyboardModifiers() << all;
        QTest::newRow("double-click, first row")
            << 1 << false << Qt::KeyboardModifiers() << texts({"two", "three"});
        QTest::newRow("double-click, nothing selected")
            << 0 << false << Qt::KeyboardModifiers() << all;
    }

    void removeRow() {
        QFETCH(int, selected);
        QFETCH(bool, byKey);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QStringList, expected);
        addRows(texts({"one", "two", "three"}));
        if (selected)
            m_form->ListView1->selectItem(selected);

        if (byKey) {
            QTest::keyClick(m_form->ListView1, Qt::Key_Delete, modifiers);
        } else {
            // The double-click lands near the bottom edge of the viewport rather than on a row;
            // the expected rows show that the selected row is removed wherever the click lands.
            QWidget* rowsArea = m_form->ListView1->viewport();
            const QPointF below(5, rowsArea->height() - 2);
            QMouseEvent doubleClick(QEvent::MouseButtonDblClick, below,
                                    rowsArea->mapToGlobal(below), Qt::LeftButton, Qt::LeftButton,
                                    Qt::NoModifier);
            QCoreApplication::sendEvent(rowsArea, &doubleClick);
        }
        QCOMPARE(rows(), expected);
        QVERIFY(platform().questions().isEmpty());
    }

    // Only Delete removes a row: Backspace and Insert leave both rows in place.
    void otherKeysRemoveNothing() {
        addRows(texts({"one", "two"}));
        m_form->ListView1->selectItem(1);
        QTest::keyClick(m_form->ListView1, Qt::Key_Backspace);
        QTest::keyClick(m_form->ListView1, Qt::Key_Insert);
        QCOMPARE(rows(), texts({"one", "two"}));
    }
};

// Supplies main(), which runs every private slot as a test, with init before each one and cleanup
// after it.
QTEST_MAIN(TestForm1FileList)
#include "tst_form1filelist.moc"
