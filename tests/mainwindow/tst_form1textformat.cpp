// The "Linux text" entry of the file list's menu: kept in the settings store,
// restored at load, reachable by mouse and keyboard, shown in the tooltips,
// and read by every run.
#include "MainWindowTesting.h"
#include "engine/rows/RowTable.h"
#include "mainwindow/Form1.h"
#include "mainwindow/TextFormatChoice.h"
#include "services/ListView.h"
#include "services/WindowLinks.h"
#include "support/TreeBuilder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace textquarry;
using textquarry::test::ScriptedScope;
using textquarry::test::TreeBuilder;

namespace {

// Takes the rows of each run. Showing the results window does nothing here, since only the rows
// are checked.
class ResultsStandIn : public ResultsWindowAccess {
public:
    ExtractState::RowSink& resultRows() override { return rows; }
    void showResultsWindow() override {}
    RowTable rows{QStringList{QStringLiteral("Results")}};
};

} // namespace

class TestForm1TextFormat : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScriptedScope> m_scope;
    std::unique_ptr<Form1> m_form;

    // The form is shown so its list can take focus and open its context menu.
    void loadForm() {
        m_form = std::make_unique<Form1>();
        m_form->Form_Load();
        m_form->show();
    }
    // The checkable menu entry for Linux text: checked means Linux text, unchecked means Windows
    // text.
    QAction& entry() { return m_form->textFormatChoice().action(); }

private Q_SLOTS:
    void init() { m_scope = std::make_unique<ScriptedScope>(); }
    void cleanup() {
        m_form.reset();
        m_scope.reset();
    }

    void restoredFromTheStore_data() {
        // Only the value linux checks the entry. windows, a missing key and any other value all
        // leave it unchecked.
        QTest::addColumn<QString>("stored"); // "" leaves the key absent
        QTest::addColumn<bool>("linux");
        QTest::newRow("never chosen: Windows text") << QString() << false;
        QTest::newRow("linux") << QStringLiteral("linux") << true;
        QTest::newRow("windows") << QStringLiteral("windows") << false;
        QTest::newRow("a value from elsewhere falls back to Windows text")
            << QStringLiteral("utf8") << false;
    }

    void restoredFromTheStore() {
        QFETCH(QString, stored);
        QFETCH(bool, linux);
        if (!stored.isEmpty())
            test::store("Text Format", stored);
        loadForm();
        QCOMPARE(entry().isChecked(), linux);
        QVERIFY(entry().isCheckable());
        // The entry is one of the list's actions, which is how it reaches the list's menu.
        QVERIFY(m_form->ListView1->actions().contains(&entry()));
        QVERIFY(m_form->ListView1->toolTip().contains(linux ? QStringLiteral("Linux text")
                                                            : QStringLiteral("Windows text")));
        // Loading writes nothing back.
        QCOMPARE(test::stored("Text Format"), stored.isEmpty() ? test::absentValue() : stored);
    }

    void keptAtEveryChange_data() {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("by mouse: the menu's entry") << false;
        QTest::newRow("by keyboard: Shift+F10, then L") << true;
    }

    void keptAtEveryChange() {
        QFETCH(bool, byKeyboard);
        loadForm();
        // The entry starts unchecked, so the first change stores linux and the second stores
        // windows. Each value must be written as soon as it changes.
        for (const QString expected : {QStringLiteral("linux"), QStringLiteral("windows")}) {
            if (byKeyboard) {
                // The menu opens at the list; its entry is chosen by its letter.
                bool menuShown = false;
                // Shift+F10 opens the menu in its own event loop, and keyClick does not return
                // until the menu closes. This zero-delay timer runs inside that loop, checks that
                // the menu holds the entry, and picks it by the letter L.
                QTimer::singleShot(0, this, [&] {
                    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    menuShown = menu && menu->actions().contains(&entry());
                    if (menu)
                        QTest::keyClick(menu, Qt::Key_L);
                });
                m_form->ListView1->setFocus();
                QTest::keyClick(m_form->ListView1, Qt::Key_F10, Qt::ShiftModifier);
                // False here means no popup menu holding the entry was open when the timer fired.
                QVERIFY(menuShown);
            } else {
                // Triggering flips the checked state as a mouse click on the entry would.
                entry().trigger();
            }
            QCOMPARE(test::stored("Text Format"), expected);
            QVERIFY(m_form->ListView1->toolTip().contains(expected == QLatin1String("linux")
                                                              ? QStringLiteral("Linux text")
                                                              : QStringLiteral("Windows text")));
        }
    }

    void menuLeavesTheRowsInPlace_data() {
        QTest::addColumn<bool>("chooseEntry");
        QTest::newRow("menu closed with Escape") << false;
        QTest::newRow("entry chosen") << true;
    }

    void menuLeavesTheRowsInPlace() {
        // The right button opens the menu; the menu takes its release, and a
        // move over the list afterwards must not carry the clicked row along.
        QFETCH(bool, chooseEntry);
        loadForm();
        // The rows are appended and flushed so that each has a visual rect to aim at.
        const QStringList rows{QStringLiteral("/a.txt"), QStringLiteral("/b.txt"),
                               QStringLiteral("/c.txt")};
        for (const QString& row : rows)
            m_form->ListView1->appendItem(row);
        m_form->ListView1->flushAppends();
        QWidget* viewport = m_form->ListView1->viewport();
        const auto rowCentre = [&](int row) {
            return m_form->ListView1->visualRect(m_form->ListView1->model()->index(row, 0))
                .center();
        };
        // The scheduled closer runs inside the menu's loop and either picks the entry with L or
        // dismisses the menu with Escape.
        QTimer::singleShot(0, this, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                if (chooseEntry)
                    QTest::keyClick(menu, Qt::Key_L);
                else
                    QTest::keyClick(menu, Qt::Key_Escape);
            }
        });
        // The right button is pressed on row 0, then the context-menu event is sent directly. The
        // send returns only after the menu has closed.
        QTest::mousePress(viewport, Qt::RightButton, {}, rowCentre(0));
        QContextMenuEvent menu(QContextMenuEvent::Mouse, rowCentre(0),
                               viewport->mapToGlobal(rowCentre(0)));
        QApplication::sendEvent(viewport, &menu);
        // The move to row 2 is made twice: once through QTest and once as a plain move event with
        // no buttons held.
        QTest::mouseMove(viewport, rowCentre(2));
        QMouseEvent move(QEvent::MouseMove, rowCentre(2), viewport->mapToGlobal(rowCentre(2)),
                         Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(viewport, &move);
        QStringList after;
        for (int position = 1; position <= m_form->ListView1->itemCount(); ++position)
            after.append(m_form->ListView1->itemText(position));
        // The row order is unchanged, and the entry is checked only when it was chosen.
        QCOMPARE(after, rows);
        QCOMPARE(entry().isChecked(), chooseEntry);
    }

    void readByEveryRun_data() {
        QTest::addColumn<bool>("linux");
        QTest::addColumn<QStringList>("rows");
        // The file has LF line ends only. As Windows text it stays a single line, and each byte
        // becomes one character, so each two-byte accented letter shows as two characters.
        QTest::newRow("Windows text: one line, read byte by byte")
            << false
            << QStringList{QStringLiteral("caf\u00c3\u00a9 one\ntwo\nCAF\u00c3\u2030"), QString()};
        // As Linux text it is split at each LF and decoded as UTF-8, giving three lines. The two
        // lines containing café, in either case, are found, and each is followed by an empty row.
        QTest::newRow("Linux text: lines at LF, UTF-8")
            << true
            << QStringList{QStringLiteral("caf\u00e9 one"), QString(), QStringLiteral("CAF\u00c9"),
                           QString()};
    }

    void readByEveryRun() {
        QFETCH(bool, linux);
        QFETCH(QStringList, rows);
        QTemporaryDir files;
        TreeBuilder(files.path())
            .file(QStringLiteral("notes.txt"), QByteArray("caf\xC3\xA9 one\ntwo\nCAF\xC3\x89"));
        loadForm();
        ResultsStandIn results;
        m_form->setResultsWindow(&results);
        m_form->ListView1->appendItem(
            TreeBuilder(files.path()).native(QStringLiteral("notes.txt")));
        // Combo1 index 1 is the entire-line mode, and the search word carries its accent.
        m_form->Combo1->setCurrentIndex(1);
        m_form->Text1->setText(QStringLiteral("caf\u00e9"));
        // One trigger switches from the default Windows text to Linux text.
        if (linux)
            entry().trigger();

        m_form->PushButton3->click();

        QStringList found;
        for (int position = 1; position <= results.rows.itemCount(); ++position)
            found.append(results.rows.cellText(position, 1));
        // The Windows run finds nothing of café: the word never occurs in the
        // byte-by-byte text, so the rows are those of "caf" with its mojibake.
        if (!linux) {
            QVERIFY(found.isEmpty());
            // The run hides the form, so it is shown again before the second run.
            m_form->show();
            // one does occur in the byte-by-byte text, so the whole single line comes back.
            m_form->Text1->setText(QStringLiteral("one"));
            m_form->PushButton3->click();
            found.clear();
            for (int position = 1; position <= results.rows.itemCount(); ++position)
                found.append(results.rows.cellText(position, 1));
        }
        QCOMPARE(found, rows);
    }
};

QTEST_MAIN(TestForm1TextFormat)
#include "tst_form1textformat.moc"
