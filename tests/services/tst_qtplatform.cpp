/*
 * Tests QtPlatform, which puts message boxes, input boxes and file dialogs on Qt widgets and
 * supplies seeded random fractions. It also tests the free helpers that turn bar-separated filter
 * strings into Qt name filters and join chosen files into one string. Each dialog test arms
 * answerNextDialog before making the blocking call. The helper polls for the active modal widget,
 * records what that dialog shows, then clicks, accepts or rejects it. Texts with CR or CRLF line
 * breaks are expected to reach the dialogs with LF breaks.
 */
#include "services/QtPlatform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace textquarry;

namespace {

// Runs `answer` on the next modal dialog once it is open. A dialog that the
// test fails to answer is rejected after a while, so nothing hangs.
void answerNextDialog(std::function<void(QWidget&)> answer) {
    // Polls every 10 ms; the timer belongs to the application object, not to the caller.
    auto* poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        // The first tick that finds a modal dialog stops the polling and runs answer once.
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            answer(*dialog);
        }
    });
    // After 10 seconds, any dialog still open is rejected. The shot is tied to poll, so it is
    // dropped if poll has already been deleted.
    QTimer::singleShot(10'000, poll, [poll] {
        poll->deleteLater();
        if (QWidget* stuck = QApplication::activeModalWidget())
            QMetaObject::invokeMethod(stuck, "reject");
    });
    poll->start(10);
}

void touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class QtPlatformTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nameFilters_data();
    void nameFilters();
    void chosenFiles_data();
    void chosenFiles();
    void messageBox_data();
    void messageBox();
    void inputBox_data();
    void inputBox();
    void saveDialogNeverAsksAboutOverwriting();
    void openDialogReturnsSeveralFiles();
    void seededDrawsRepeat();
};

void QtPlatformTest::nameFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");

    // Filters alternate name|pattern, and the final bar is optional. *.* becomes *, semicolons
    // become spaces and the space after one is dropped. A name that already shows its own pattern
    // in brackets is not given it twice, and an empty pattern becomes (*).
    QTest::newRow("two pairs") << QStringLiteral("Text Files|*.txt|All Files|*.*|")
                               << QStringList{QStringLiteral("Text Files (*.txt)"),
                                              QStringLiteral("All Files (*)")};
    QTest::newRow("no final bar") << QStringLiteral("Logs|*.log")
                                  << QStringList{QStringLiteral("Logs (*.log)")};
    QTest::newRow("several patterns") << QStringLiteral("Text|*.txt;*.text; *.csv|")
                                      << QStringList{QStringLiteral("Text (*.txt *.text *.csv)")};
    QTest::newRow("name showing its pattern")
        << QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|")
        << QStringList{QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")};
    QTest::newRow("name showing its pattern in its own spelling")
        << QStringLiteral("Text Files (*.txt;)|*.txt|All Files (*.*)|*.*|")
        << QStringList{QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")};
    QTest::newRow("name showing other patterns keeps them")
        << QStringLiteral("Text Files (*.txt)|*.log|")
        << QStringList{QStringLiteral("Text Files (*.txt) (*.log)")};
    QTest::newRow("name with a remark in brackets keeps it")
        << QStringLiteral("Logs (old)|*.log|") << QStringList{QStringLiteral("Logs (old) (*.log)")};
    QTest::newRow("empty") << QString() << QStringList{};
    QTest::newRow("name without pattern")
        << QStringLiteral("Anything||") << QStringList{QStringLiteral("Anything (*)")};
}

void QtPlatformTest::nameFilters() {
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);

    QCOMPARE(NameFiltersFromPattern(filter), expected);
}

void QtPlatformTest::chosenFiles_data() {
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("expected");

    // Several files are joined with NUL characters.
    const QChar nul(0);
    QTest::newRow("none") << QStringList{} << QString();
    QTest::newRow("one") << QStringList{QStringLiteral("/data/a.txt")}
                         << QDir::toNativeSeparators(QStringLiteral("/data/a.txt"));
    // With several paths the folder comes first, then each bare name. A single path is returned
    // whole with native separators, and no paths give an empty string.
    QTest::newRow("three") << QStringList{QStringLiteral("/data/a.txt"),
                                          QStringLiteral("/data/b c.txt"),
                                          QStringLiteral("/data/d.log")}
                           << QDir::toNativeSeparators(QStringLiteral("/data")) + nul +
                                  QStringLiteral("a.txt") + nul + QStringLiteral("b c.txt") + nul +
                                  QStringLiteral("d.log");
}

void QtPlatformTest::chosenFiles() {
    QFETCH(QStringList, paths);
    QFETCH(QString, expected);

    QCOMPARE(JoinChosenFiles(paths), expected);
}

void QtPlatformTest::messageBox_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("pressed");
    QTest::addColumn<int>("expected");

    // Each row presses one QMessageBox button and expects the matching MessageAnswer.
    QTest::newRow("yes") << int(MessageButtons::YesNo) << int(MessageIcon::None) << QString()
                         << int(QMessageBox::Yes) << int(MessageAnswer::Yes);
    QTest::newRow("no") << int(MessageButtons::YesNo) << int(MessageIcon::None)
                        << QStringLiteral("Question") << int(QMessageBox::No)
                        << int(MessageAnswer::No);
    QTest::newRow("warning ok") << int(MessageButtons::Ok) << int(MessageIcon::Warning)
                                << QStringLiteral("Application Error") << int(QMessageBox::Ok)
                                << int(MessageAnswer::Ok);
}

void QtPlatformTest::messageBox() {
    QFETCH(int, buttons);
    QFETCH(int, icon);
    QFETCH(QString, title);
    QFETCH(int, pressed);
    QFETCH(int, expected);
    QtPlatform platform;
    QString shownTitle;
    QString shownText;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons shownButtons;

    answerNextDialog([&](QWidget& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        QVERIFY(box);
        shownTitle = box->windowTitle();
        shownText = box->text();
        shownIcon = box->icon();
        shownButtons = box->standardButtons();
        box->button(QMessageBox::StandardButton(pressed))->click();
    });
    // The text mixes CRLF with a double CR.
    const MessageAnswer answer =
        platform.messageBox(QStringLiteral("first\r\nsecond\r\rlast"), MessageButtons(buttons),
                            MessageIcon(icon), title);

    QCOMPARE(int(answer), expected);
    // An empty title is replaced with "Textquarry".
    QCOMPARE(shownTitle, title.isEmpty() ? QStringLiteral("Textquarry") : title);
    // CRLF becomes one LF and each lone CR becomes an LF: "first\nsecond\n\nlast".
    QCOMPARE(shownText, QStringLiteral("first\nsecond\n\nlast"));
    QCOMPARE(shownIcon,
             icon == int(MessageIcon::Warning) ? QMessageBox::Warning : QMessageBox::NoIcon);
    QCOMPARE(shownButtons, MessageButtons(buttons) == MessageButtons::YesNo
                               ? QMessageBox::Yes | QMessageBox::No
                               : QMessageBox::StandardButtons(QMessageBox::Ok));
}

void QtPlatformTest::inputBox_data() {
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("shownPrompt");

    const QString oneLine = QStringLiteral("Enter file extension:");
    // The third inputBox argument, "txt", is proposed. Accepting without typing keeps it, and
    // cancelling gives a null QString.
    QTest::newRow("proposed kept")
        << oneLine << true << QString() << QStringLiteral("txt") << oneLine;
    QTest::newRow("typed") << oneLine << true << QStringLiteral("doc") << QStringLiteral("doc")
                           << oneLine;
    QTest::newRow("cancelled") << oneLine << false << QStringLiteral("doc") << QString() << oneLine;
    QTest::newRow("carriage returns break the prompt's lines")
        << QStringLiteral("Enter file extension to load:\r\r(* for all files)") << true << QString()
        << QStringLiteral("txt")
        << QStringLiteral("Enter file extension to load:\n\n(* for all files)");
    // CRLF gives one line break, while "\r\r" gives two.
    QTest::newRow("carriage return, line feed breaks once")
        << QStringLiteral("first\r\nsecond") << true << QString() << QStringLiteral("txt")
        << QStringLiteral("first\nsecond");
}

void QtPlatformTest::inputBox() {
    QFETCH(QString, prompt);
    QFETCH(bool, accept);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(QString, shownPrompt);
    QtPlatform platform;
    QString shownLabel;

    answerNextDialog([&](QWidget& dialog) {
        auto* input = qobject_cast<QInputDialog*>(&dialog);
        QVERIFY(input);
        shownLabel = input->labelText();
        if (!typed.isEmpty())
            input->setTextValue(typed);
        accept ? input->accept() : input->reject();
    });
    const QString answer = platform.inputBox(prompt, QString(), QStringLiteral("txt"));

    QCOMPARE(answer, expected);
    QCOMPARE(shownLabel, shownPrompt);
}

// Even with OverwritePrompt asked for, the dialog must be Qt's own, with the overwrite question
// turned off.
void QtPlatformTest::saveDialogNeverAsksAboutOverwriting() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    touch(folder.filePath(QStringLiteral("results.txt")));
    QtPlatform platform;
    bool ownDialog = false;
    bool confirms = true;
    QStringList filters;
    QString directory;

    answerNextDialog([&](QWidget& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        QVERIFY(files);
        ownDialog = files->testOption(QFileDialog::DontUseNativeDialog);
        confirms = !files->testOption(QFileDialog::DontConfirmOverwrite);
        filters = files->nameFilters();
        directory = files->directory().absolutePath();
        static_cast<QDialog*>(files)->accept();
    });
    // The argument fields are: folder, proposed name, title, filter and flags.
    const QString chosen = platform.saveFileDialog(
        {folder.path(), QStringLiteral("results.txt"), QStringLiteral("Save Results"),
         QStringLiteral("Text Files (*.txt)|*.txt|"), FileDialogFlags::OverwritePrompt});

    QVERIFY(ownDialog);
    QVERIFY(!confirms);
    QCOMPARE(filters, QStringList{QStringLiteral("Text Files (*.txt)")});
    QCOMPARE(directory, QDir(folder.path()).absolutePath());
    // The chosen path comes back with native separators.
    QCOMPARE(chosen, QDir::toNativeSeparators(folder.filePath(QStringLiteral("results.txt"))));
}

void QtPlatformTest::openDialogReturnsSeveralFiles() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    touch(folder.filePath(QStringLiteral("a.txt")));
    touch(folder.filePath(QStringLiteral("b.txt")));
    QtPlatform platform;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;

    answerNextDialog([&](QWidget& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        QVERIFY(files);
        mode = files->fileMode();
        // Types two quoted names into the dialog's file name field, found by its object name, as a
        // user picking several files would.
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(QStringLiteral("\"a.txt\" \"b.txt\""));
        static_cast<QDialog*>(files)->accept();
    });
    const QString chosen = platform.openFileDialog(
        {folder.path(), QString(), QStringLiteral("Add Text File(s)"),
         QStringLiteral("Text Files|*.txt|"), FileDialogFlags::AllowMultiSelect});

    // AllowMultiSelect makes the dialog accept several existing files.
    QCOMPARE(mode, QFileDialog::ExistingFiles);
    // Splitting at NUL gives the absolute folder first, then each name.
    const QStringList parts = chosen.split(QChar(0));
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts.at(0), QDir::toNativeSeparators(QDir(folder.path()).absolutePath()));
    QCOMPARE(QStringList(parts.mid(1)),
             (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
}

// The same seed must give the same sequence, with every draw in [0, 1), while a different seed
// must change the first draw.
void QtPlatformTest::seededDrawsRepeat() {
    QtPlatform first;
    QtPlatform second;
    first.seedRandom(43210.5);
    second.seedRandom(43210.5);
    QList<double> drawsA;
    QList<double> drawsB;
    for (int i = 0; i < 5; ++i) {
        drawsA << first.randomFraction();
        drawsB << second.randomFraction();
    }
    QCOMPARE(drawsA, drawsB);
    for (double draw : drawsA)
        QVERIFY(draw >= 0 && draw < 1);
    second.seedRandom(43211.5);
    QVERIFY(second.randomFraction() != drawsA.first());
}

QTEST_MAIN(QtPlatformTest)
#include "tst_qtplatform.moc"
