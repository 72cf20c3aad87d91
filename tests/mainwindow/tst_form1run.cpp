#include "MainWindowTesting.h"
#include "engine/rows/RowTable.h"
#include "engine/system/Failure.h"
#include "mainwindow/Form1.h"
#include "mainwindow/Form1RunView.h"
#include "services/ListView.h"
#include "services/PointerShape.h"
#include "services/WindowLinks.h"
#include "services/WindowPointer.h"
#include "services/YieldPoint.h"
#include "support/TreeBuilder.h"
#include "support/WindowInternals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <limits>
#include <memory>

using namespace textquarry;

using namespace Qt::StringLiterals;
using textquarry::test::failureLines;
using textquarry::test::plainMessages;
using textquarry::test::ScriptedScope;
using textquarry::test::texts;
using textquarry::test::TreeBuilder;

namespace {

// The results window as the run reaches it: rows in memory, shows counted.
class ResultsStandIn : public textquarry::ResultsWindowAccess {
public:
    // The run writes its result rows straight into this table. Counting calls to showResultsWindow
    // lets a test check that the results window was raised once, or not at all.
    ExtractState::RowSink& resultRows() override { return rows; }
    void showResultsWindow() override { ++shown; }

    // Reads the first column at one-based positions 1 to itemCount, giving the row texts in order.
    QStringList texts() const {
        QStringList list;
        for (int position = 1; position <= rows.itemCount(); ++position)
            list.append(rows.cellText(position, 1));
        return list;
    }

    RowTable rows{QStringList{QStringLiteral("Results")}};
    int shown = 0;
};

} // namespace

// Start Extracting through the main window: what the run reads from the
// controls and what it does to the window.
class TestForm1Run : public QObject {
    Q_OBJECT

private:
    // Created first and released last, so the form is built and destroyed while this scope is in
    // place.
    std::unique_ptr<ScriptedScope> m_scope;
    std::unique_ptr<Form1> m_form;
    std::unique_ptr<ResultsStandIn> m_results;
    QTemporaryDir m_files;

    // Writes the bytes under the shared temporary folder, overwriting any earlier file of the same
    // name. Returns the native form of the path, ready for the file list.
    QString file(const char* name, const QByteArray& bytes) {
        TreeBuilder(m_files.path()).file(QString::fromLatin1(name), bytes);
        return TreeBuilder(m_files.path()).native(QString::fromLatin1(name));
    }

private Q_SLOTS:
    void init() {
        m_scope = std::make_unique<ScriptedScope>();
        m_form = std::make_unique<Form1>();
        m_form->Form_Load();
        m_results = std::make_unique<ResultsStandIn>();
        m_form->setResultsWindow(m_results.get());
        m_form->show();
    }

    void cleanup() {
        m_form.reset();
        m_scope.reset();
    }

    void noFiles() {
        // With an empty file list the click raises one plain OK message with no icon and no title,
        // and the run stops. Nothing reaches the results window and the form stays visible.
        m_form->PushButton3->click();
        QCOMPARE(m_scope->platform().messages().size(), 1);
        const auto message = m_scope->platform().messages()[0];
        QCOMPARE(message.text, u"No files added."_s);
        QCOMPARE(message.buttons, textquarry::MessageButtons::Ok);
        QCOMPARE(message.icon, textquarry::MessageIcon::None);
        QCOMPARE(message.title, QString());
        QCOMPARE(m_results->shown, 0);
        QVERIFY(m_form->isVisible());
    }

    void optionsReadFromTheControls_data() {
        // The file holds alpha, Zorvan one, beta and two zorvan. With Combo2 and Combo3 at index
        // 1, mode 0 takes one line above and one below the match, so searching for one yields
        // alpha, Zorvan one, beta. Each expected block ends in an empty row.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("entire line, any case")
            << 1 << u"zorvan"_s << false << texts({"Zorvan one", "", "two zorvan", ""});
        // Match Case drops Zorvan one, leaving only the lowercase line.
        QTest::newRow("entire line, Match Case")
            << 1 << u"zorvan"_s << true << texts({"two zorvan", ""});
        QTest::newRow("x 1 above and y 1 below")
            << 0 << u"one"_s << false << texts({"alpha", "Zorvan one", "beta", ""});
        QTest::newRow("1st line below") << 10 << u"alpha"_s << false << texts({"Zorvan one", ""});
    }

    void optionsReadFromTheControls() {
        QFETCH(int, mode);
        QFETCH(QString, word);
        QFETCH(bool, matchCase);
        QFETCH(QStringList, rows);
        m_form->ListView1->appendItem(
            file("a.txt", "alpha\r\nZorvan one\r\nbeta\r\ntwo zorvan\r\n"));
        m_form->Combo1->setCurrentIndex(mode);
        m_form->Combo2->setCurrentIndex(1);
        m_form->Combo3->setCurrentIndex(1);
        m_form->Text1->setText(word);
        m_form->Check1->setChecked(matchCase);

        // The whole run completes inside click().
        m_form->PushButton3->click();

        QCOMPARE(m_results->texts(), rows);
        QCOMPARE(m_results->shown, 1);
        // After a successful run the form is hidden and the bar is back to its caption and zero.
        // The pointer is back to default and no message was raised.
        QVERIFY(m_form->isHidden());
        QCOMPARE(m_form->ProgressBar1->text(), u"Progress Bar"_s);
        QCOMPARE(m_form->ProgressBar1->value(), 0);
        QCOMPARE(m_form->pointer().value(), textquarry::Pointer::Default);
        QVERIFY(m_scope->platform().messages().isEmpty());
    }

    // While a file is worked on, the bar shows its number and the pointer is
    // busy.
    void progressDuringTheRun() {
        m_form->ListView1->appendItem(file("a.txt", "Zorvan\r\n"));
        m_form->ListView1->appendItem(file("b.txt", "Zorvan\r\n"));
        m_form->Combo1->setCurrentIndex(1);
        m_form->Text1->setText(u"Zorvan"_s);
        QStringList seen;
        // A zero-interval timer samples the bar text, the bar value and the raw pointer value
        // whenever events are processed. It records a state only when it differs from the last one
        // recorded.
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, this, [&] {
            const QString state = QStringLiteral("%1 | %2 | %3")
                                      .arg(m_form->ProgressBar1->text())
                                      .arg(m_form->ProgressBar1->value())
                                      .arg(m_form->pointer().value());
            if (seen.isEmpty() || seen.last() != state)
                seen.append(state);
        });
        watch.start();
        // The run happens inside click(). The switch is turned on just around it, so the run
        // yields at each yield point and the watch timer gets to fire while a file is being worked
        // on.
        textquarry::test::YieldControl::setEveryCall(true);
        m_form->PushButton3->click();
        textquarry::test::YieldControl::setEveryCall(false);
        watch.stop();

        // With two files the bar reads k*100/n: file 1 of 2 gives 50 and file 2 of 2 gives 100.
        QVERIFY2(seen.contains(u"Please wait.. Processing file 1 of 2 | 50 | 11"_s),
                 qPrintable(seen.join(u'\n')));
        QVERIFY2(seen.contains(u"Please wait.. Processing file 2 of 2 | 100 | 11"_s),
                 qPrintable(seen.join(u'\n')));
    }

    void progressValue_data() {
        QTest::addColumn<double>("percent");
        // Rounding is half to even: 12.5 shows 12, 13.5 shows 14, 100/3 shows 33 and 200/3 shows
        // 67. Values above 100 or below 0 are refused, and so are infinity and NaN.
        QTest::addColumn<int>("shown"); // -1: refused
        QTest::newRow("whole") << 30.0 << 30;
        QTest::newRow("a third") << 100.0 / 3 << 33;
        QTest::newRow("two thirds") << 200.0 / 3 << 67;
        QTest::newRow("half to even, down") << 12.5 << 12;
        QTest::newRow("half to even, up") << 13.5 << 14;
        QTest::newRow("full") << 100.0 << 100;
        QTest::newRow("over full") << 150.0 << -1;
        QTest::newRow("below empty") << -1.0 << -1;
        QTest::newRow("endless") << std::numeric_limits<double>::infinity() << -1;
        QTest::newRow("not a number") << std::nan("") << -1;
    }

    void progressValue() {
        QFETCH(double, percent);
        QFETCH(int, shown);
        Form1RunView view(*m_form);
        // Starting from 5 shows that a refused percentage leaves the bar untouched rather than
        // clamping it.
        m_form->ProgressBar1->setValue(5);
        if (shown < 0) {
            QVERIFY_THROWS_EXCEPTION(textquarry::Failure, view.setProgressValue(percent));
            QCOMPARE(m_form->ProgressBar1->value(), 5);
        } else {
            view.setProgressValue(percent);
            QCOMPARE(m_form->ProgressBar1->value(), shown);
        }
    }

    // Without a results window the rows have nowhere to go: each failure is
    // reported and the run still ends.
    void noResultsWindow() {
        m_form->setResultsWindow(nullptr);
        m_form->ListView1->appendItem(file("a.txt", "Zorvan\r\n"));
        m_form->Combo1->setCurrentIndex(1);
        m_form->Text1->setText(u"Zorvan"_s);
        m_form->PushButton3->click();
        // failureLines lists what the scripted platform recorded for each reported failure: three
        // reports, the first two alike. The form still ends hidden with the pointer reset.
        QCOMPARE(failureLines(m_scope->platform()), (QList<int>{180, 180, 188}));
        QVERIFY(m_form->isHidden());
        QCOMPARE(m_form->pointer().value(), textquarry::Pointer::Default);
    }
};

QTEST_MAIN(TestForm1Run)
#include "tst_form1run.moc"
