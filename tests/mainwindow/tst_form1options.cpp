/*
 * Covers the extraction options: how they are read from storage when the form loads, how the X and
 * Y frames follow the mode, and how each change is written to storage at once. init creates only
 * the scope, so a test can store values first and then call load to build the form and run
 * Form_Load, as a restart would. stored and store read and write the scope's storage by key, and
 * absentValue stands for a key never written.
 */
#include "MainWindowTesting.h"
#include "mainwindow/Form1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>
#include <memory>

using namespace textquarry;

using namespace Qt::StringLiterals;
using textquarry::test::absentValue;
using textquarry::test::ScriptedScope;
using textquarry::test::store;
using textquarry::test::stored;

// The extraction options: their restore at start, the X and Y frames, the
// write-through of every change and the numeric check of the counts.
class TestForm1Options : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScriptedScope> m_scope;
    std::unique_ptr<Form1> m_form;

    // Calling this after store() acts like a restart that reads the stored options.
    void load() {
        m_form = std::make_unique<Form1>();
        m_form->Form_Load();
    }

    // Warns when the two frames disagree and is true only when both are shown.
    bool countFramesShown() const {
        const bool x = !m_form->Frame3->isHidden();
        const bool y = !m_form->Frame4->isHidden();
        if (x != y)
            qWarning("the X and Y frames disagree");
        return x && y;
    }

private Q_SLOTS:
    void init() { m_scope = std::make_unique<ScriptedScope>(); }

    void cleanup() {
        m_form.reset();
        m_scope.reset();
    }

    // With empty storage the defaults are mode 0, X 1, Y 1 and an empty word, and loading writes
    // them back; Check1 stays absent until the box is clicked.
    void firstStart() {
        load();
        QCOMPARE(m_form->Combo1->currentIndex(), 0);
        QVERIFY(countFramesShown());
        QCOMPARE(m_form->Combo2->currentText(), u"1"_s);
        QCOMPARE(m_form->Combo3->currentText(), u"1"_s);
        QCOMPARE(m_form->Text1->text(), QString());
        QVERIFY(!m_form->Check1->isChecked());

        QCOMPARE(stored("Text1"), QString());
        QCOMPARE(stored("Combo1"), u"0"_s);
        QCOMPARE(stored("Combo2"), u"1"_s);
        QCOMPARE(stored("Combo3"), u"1"_s);
        QCOMPARE(stored("Check1"), absentValue());
        QVERIFY(m_scope->platform().questions().isEmpty());
    }

    void restart_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("framesShown");

        const auto keys = [](std::initializer_list<const char*> names) {
            QStringList list;
            for (const char* name : names)
                list.append(QString::fromLatin1(name));
            return list;
        };
        // Mode 9 hides the count frames, while the stored X and Y are still restored.
        QTest::newRow("mode 9, x 5, y 0")
            << keys({"Combo1", "Combo2", "Combo3"}) << keys({"9", "5", "0"}) << 9 << 5 << 0
            << QString() << false << false;
        QTest::newRow("word and Match Case")
            << keys({"Text1", "Check1"}) << keys({"Zorvan Freight", "1"}) << 0 << 1 << 1
            << u"Zorvan Freight"_s << true << true;
        QTest::newRow("last entries")
            << keys({"Combo1", "Combo2", "Combo3"}) << keys({"11", "7", "7"}) << 11 << 7 << 7
            << QString() << false << false;
        // Out-of-range values fall back to the defaults: 12 is past modes 0 to 11, 8 and -1 are
        // outside counts 0 to 7, and a Check1 of 5 leaves the box unchecked.
        QTest::newRow("outside the lists: defaults")
            << keys({"Combo1", "Combo2", "Combo3", "Check1"}) << keys({"12", "8", "-1", "5"}) << 0
            << 1 << 1 << QString() << false << true;
        // Words, an empty value and 99999 also fall back to the defaults.
        QTest::newRow("not numbers: defaults")
            << keys({"Combo1", "Combo2", "Combo3", "Check1"}) << keys({"three", "", "99999", "yes"})
            << 0 << 1 << 1 << QString() << false << true;
    }

    void restart() {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, values);
        QFETCH(int, mode);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QString, word);
        QFETCH(bool, matchCase);
        QFETCH(bool, framesShown);
        // Each key is stored with the value at the same position before the form loads.
        for (qsizetype i = 0; i < keys.size(); ++i)
            store(qPrintable(keys[i]), values[i]);

        load();
        QCOMPARE(m_form->Combo1->currentIndex(), mode);
        QCOMPARE(m_form->Combo2->currentIndex(), x);
        QCOMPARE(m_form->Combo3->currentIndex(), y);
        QCOMPARE(m_form->Text1->text(), word);
        QCOMPARE(m_form->Check1->isChecked(), matchCase);
        QCOMPARE(countFramesShown(), framesShown);
        // What is shown is what is stored.
        QCOMPARE(stored("Combo1"), QString::number(mode));
        QCOMPARE(stored("Combo2"), QString::number(x));
        QCOMPARE(stored("Combo3"), QString::number(y));
        QCOMPARE(stored("Text1"), word);
    }

    void countFrames_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("shown");
        // Only mode 0 shows the count frames.
        for (int mode = 0; mode < 12; ++mode)
            QTest::addRow("mode %d", mode) << mode << (mode == 0);
    }

    void countFrames() {
        QFETCH(int, mode);
        QFETCH(bool, shown);
        load();
        // Switching to another mode first makes the next call a real change, so its handler runs;
        // mode 5 is reached through 6, every other mode through 5.
        m_form->Combo1->setCurrentIndex(mode == 5 ? 6 : 5);
        m_form->Combo1->setCurrentIndex(mode);
        QCOMPARE(countFramesShown(), shown);
        QCOMPARE(stored("Combo1"), QString::number(mode));
        m_form->Combo1->setCurrentIndex(0);
        QVERIFY(countFramesShown());
    }

    void everyKeystrokeIsStored() {
        load();
        m_form->Text1->setFocus();
        for (const char* expected : {"a", "ab", "abc"}) {
            // Types the last character of each expected text; after every keystroke the whole text
            // is stored.
            QTest::keyClick(m_form->Text1, expected[qstrlen(expected) - 1]);
            QCOMPARE(stored("Text1"), QString::fromLatin1(expected));
        }
        m_form->Text1->selectAll();
        QTest::keyClick(m_form->Text1, Qt::Key_Backspace);
        QCOMPARE(stored("Text1"), QString());
    }

    // Each click writes the new state, as 1 when checked and 0 when unchecked.
    void matchCaseIsStored() {
        load();
        m_form->Check1->click();
        QCOMPARE(stored("Check1"), u"1"_s);
        m_form->Check1->click();
        QCOMPARE(stored("Check1"), u"0"_s);
    }

    void countsAreStored_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("index");
        QTest::newRow("x 0") << u"Combo2"_s << 0;
        QTest::newRow("x 7") << u"Combo2"_s << 7;
        QTest::newRow("y 3") << u"Combo3"_s << 3;
    }

    void countsAreStored() {
        QFETCH(QString, box);
        QFETCH(int, index);
        load();
        m_form->findChild<QComboBox*>(box)->setCurrentIndex(index);
        QCOMPARE(stored(qPrintable(box)), QString::number(index));
    }

    void numericCheck_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("warned");
        // Index -1 leaves the box without an entry; leaving it then warns and keeps the focus
        // there.
        QTest::newRow("x without an entry") << u"Combo2"_s << -1 << true;
        QTest::newRow("y without an entry") << u"Combo3"_s << -1 << true;
        QTest::newRow("x with an entry") << u"Combo2"_s << 4 << false;
        QTest::newRow("y with an entry") << u"Combo3"_s << 0 << false;
    }

    void numericCheck() {
        QFETCH(QString, box);
        QFETCH(int, index);
        QFETCH(bool, warned);
        load();
        // The window must be shown and active for focus changes to send the focus events the check
        // relies on.
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        auto* count = m_form->findChild<QComboBox*>(box);
        count->setCurrentIndex(index);
        // Taken after the index is set, so the final compare shows the check leaves storage
        // untouched.
        const QString storedBefore = stored(qPrintable(box));
        count->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), count);
        // Drops earlier records, so only messages caused by leaving the box are counted.
        m_scope->platform().clearRecord();

        // Moving the focus away from the count box is what triggers the check.
        m_form->Text1->setFocus(Qt::TabFocusReason);

        const auto messages = m_scope->platform().messages();
        if (warned) {
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages[0].text, u"Must be numeric entry."_s);
            QCOMPARE(messages[0].icon, textquarry::MessageIcon::Warning);
            QCOMPARE(messages[0].buttons, textquarry::MessageButtons::Ok);
            QCOMPARE(messages[0].title, QString()); // the application title
            QCOMPARE(QApplication::focusWidget(), count);
        } else {
            QVERIFY(messages.isEmpty());
            QCOMPARE(QApplication::focusWidget(), m_form->Text1);
        }
        QCOMPARE(stored(qPrintable(box)), storedBefore);
    }

    // Two empty count boxes: giving the focus back to one is no leaving of
    // the other, so one warning comes, not an endless exchange.
    void numericCheckWithBothBoxesEmpty() {
        load();
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        // Both boxes have no entry, and Combo3 holds the focus.
        m_form->Combo2->setCurrentIndex(-1);
        m_form->Combo3->setCurrentIndex(-1);
        m_form->Combo3->setFocus(Qt::MouseFocusReason);
        m_scope->platform().clearRecord();

        // Leaving Combo3 warns and hands the focus back to it; that return from Combo2 must not
        // warn again.
        m_form->Combo2->setFocus(Qt::TabFocusReason);

        QCOMPARE(m_scope->platform().messages().size(), 1);
        QCOMPARE(QApplication::focusWidget(), m_form->Combo3);
    }
};

QTEST_MAIN(TestForm1Options)
#include "tst_form1options.moc"
