/*
 * Checks the main form as laid out after Form_Load: each control's parent, geometry, caption and
 * bold Arial font, then the fixed window size and flags, the white backgrounds, the file list's
 * single column, the combo contents, the progress bar and the tab order. Design sizes are given in
 * twips and converted with TwipsToPixels before comparing. In the data-driven controls test, each
 * row's name is also the object name of the control it checks.
 */
#include "MainWindowTesting.h"
#include "mainwindow/Form1.h"
#include "services/ListView.h"
#include "services/MainHelpers.h"
#include "support/TreeBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace textquarry;

using namespace Qt::StringLiterals;
using Main::TwipsToPixels;
using textquarry::test::ScriptedScope;
using textquarry::test::texts;

// The main window as designed: every control at its place with its caption
// and font, the file list's column, the mode list and the tab order.
class TestForm1Layout : public QObject {
    Q_OBJECT

private:
    // Each test gets a fresh scope and a loaded form; cleanup destroys the form before the scope.
    std::unique_ptr<ScriptedScope> m_scope;
    std::unique_ptr<Form1> m_form;

    // Buttons, including the check box, report their text and group boxes their title; every other
    // control gives an empty caption, matching the empty captions in the data rows.
    static QString caption(const QWidget& control) {
        if (const auto* button = qobject_cast<const QAbstractButton*>(&control))
            return button->text();
        if (const auto* frame = qobject_cast<const QGroupBox*>(&control))
            return frame->title();
        return QString();
    }

private Q_SLOTS:
    void init() {
        m_scope = std::make_unique<ScriptedScope>();
        m_form = std::make_unique<Form1>();
        m_form->Form_Load();
    }

    void cleanup() {
        m_form.reset();
        m_scope.reset();
    }

    void controls_data() {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("twips");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<double>("points");

        // The row name is the data tag, which controls() uses as the object name to find the
        // widget.
        const auto row = [](const char* name, const char* parent, QRect twips, const char* text,
                            double points) {
            QTest::newRow(name) << QString::fromLatin1(parent) << twips << QString::fromLatin1(text)
                                << points;
        };
        // Rectangles are x, y, width and height in twips, relative to the parent named in the row.
        row("PushButton4", "Form1", {120, 120, 7800, 405}, "Help", 11.25);
        row("ListView1", "Form1", {120, 615, 7800, 2535}, "", 9);
        row("PushButton6", "Form1", {120, 3230, 3840, 405}, "Add Text File(s)", 11.25);
        row("PushButton1", "Form1", {4080, 3225, 3840, 405}, "Add All Text File(s) In Folder",
            11.25);
        row("PushButton7", "Form1", {120, 3730, 3840, 405}, "Clear List", 11.25);
        row("PushButton8", "Form1", {4080, 3735, 3840, 405}, "Load Sample/Example Files", 11.25);
        row("Frame2", "Form1", {120, 4185, 7800, 780}, "Search Word Or Character(s)", 9);
        // Controls inside a frame are placed relative to that frame, not to the form.
        row("Text1", "Frame2", {240, 300, 6015, 330}, "", 9);
        row("Check1", "Frame2", {6360, 315, 1335, 285}, "Match Case", 9);
        row("Frame1", "Form1", {120, 5040, 7800, 1665}, "Extraction Options", 9);
        row("Combo1", "Frame1", {240, 315, 7335, 330}, "", 8.25);
        row("Frame3", "Frame1", {240, 675, 3600, 810}, "X", 9);
        row("Combo2", "Frame3", {240, 300, 3060, 345}, "", 9);
        row("Frame4", "Frame1", {3960, 675, 3600, 810}, "Y", 9);
        row("Combo3", "Frame4", {240, 300, 3060, 345}, "", 9);
        row("PushButton3", "Form1", {120, 6825, 7800, 405}, "Start Extracting", 11.25);
        row("ProgressBar1", "Form1", {120, 7350, 7800, 405}, "", 9);
    }

    void controls() {
        QFETCH(QString, parent);
        QFETCH(QRect, twips);
        QFETCH(QString, caption);
        QFETCH(double, points);

        // The current data tag is the row name, so each row checks the control of that name.
        const auto* control =
            m_form->findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(control);
        QCOMPARE(control->parentWidget()->objectName(), parent);
        // Each field is converted separately, so rounding applies to position and size rather than
        // to the far edges.
        QCOMPARE(control->geometry(),
                 QRect(TwipsToPixels(twips.x()), TwipsToPixels(twips.y()),
                       TwipsToPixels(twips.width()), TwipsToPixels(twips.height())));
        QCOMPARE(TestForm1Layout::caption(*control), caption);
        QCOMPARE(control->font().family(), u"Arial"_s);
        QCOMPARE(control->font().pointSizeF(), points);
        QVERIFY(control->font().bold());
    }

    void window() {
        QCOMPARE(m_form->objectName(), u"Form1"_s);
        QCOMPARE(m_form->windowTitle(), u"Textquarry"_s);
        QVERIFY(!m_form->windowIcon().isNull());
        // Equal minimum and maximum sizes fix the window size, which fits the missing maximize
        // button.
        const QSize client(TwipsToPixels(8040), TwipsToPixels(7875));
        QCOMPARE(m_form->minimumSize(), client);
        QCOMPARE(m_form->maximumSize(), client);
        QVERIFY(m_form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!m_form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(m_form->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QCOMPARE(m_form->palette().color(QPalette::Window), QColor(Qt::white));
        // The frames and the check box must share the form's white background.
        for (const char* name : {"Frame1", "Frame2", "Frame3", "Frame4", "Check1"})
            QCOMPARE(m_form->findChild<QWidget*>(QString::fromLatin1(name))
                         ->palette()
                         .color(QPalette::Window),
                     QColor(Qt::white));
    }

    void fileListColumn() {
        QCOMPARE(m_form->ListView1->columnCount(), 1);
        // columnHeader counts columns from 1, while the header's sectionSize counts from 0.
        QCOMPARE(m_form->ListView1->columnHeader(1),
                 u"Drag and drop files/folders here. Move | bar to the right if needed."_s);
        QCOMPARE(m_form->ListView1->header()->sectionSize(0), TwipsToPixels(7000));
        QCOMPARE(m_form->ListView1->itemCount(), 0);
    }

    void modeList_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        const char* captions[] = {
            "Extract line which contains search word and x line(s) above and y line(s) below",
            "Extract entire line which contains search word",
            "Extract entire line which contains search word and 1 line above",
            "Extract entire line which contains search word and 2 lines above",
            "Extract entire line which contains search word and 3 lines above",
            "Extract entire line which contains search word and 1 line below",
            "Extract entire line which contains search word and 2 lines below",
            "Extract entire line which contains search word and 3 lines below",
            "Extract entire line which contains search word and 3 lines above and 1 line below",
            "Extract entire line which contains search word and 1 line above and 1 line below",
            "Extract 1st line below search word",
            "Extract 2nd line below search word",
        };
        // Twelve captions; each row is tagged with its index.
        for (int index = 0; index < 12; ++index)
            QTest::addRow("%d", index) << index << QString::fromLatin1(captions[index]);
    }

    void modeList() {
        QFETCH(int, index);
        QFETCH(QString, caption);
        QCOMPARE(m_form->Combo1->count(), 12);
        QCOMPARE(m_form->Combo1->itemText(index), caption);
    }

    void countLists() {
        // Both count boxes offer 0 through 7 and are not editable, like the mode list.
        const QStringList counts = texts({"0", "1", "2", "3", "4", "5", "6", "7"});
        for (const QComboBox* box : {m_form->Combo2, m_form->Combo3}) {
            QStringList items;
            for (int i = 0; i < box->count(); ++i)
                items.append(box->itemText(i));
            QCOMPARE(items, counts);
            QVERIFY(!box->isEditable());
        }
        QVERIFY(!m_form->Combo1->isEditable());
    }

    void progressBar() {
        // The bar shows this caption as its text while its value is 0.
        QCOMPARE(m_form->ProgressBar1->text(), u"Progress Bar"_s);
        QVERIFY(m_form->ProgressBar1->isTextVisible());
        QCOMPARE(m_form->ProgressBar1->value(), 0);
    }

    // Walks the whole focus chain from ListView1 back to itself, keeping only tab-focusable
    // widgets inside the form and skipping Qt's internal qt_ children.
    void tabOrder() {
        QStringList order;
        QWidget* control = m_form->ListView1;
        do {
            const QString name = control->objectName();
            if ((control->focusPolicy() & Qt::TabFocus) && !name.startsWith(u"qt_"_s) &&
                m_form->isAncestorOf(control))
                order.append(name);
            control = control->nextInFocusChain();
        } while (control != m_form->ListView1);
        QCOMPARE(order, texts({"ListView1", "Combo1", "PushButton6", "PushButton1", "PushButton3",
                               "PushButton4", "Combo3", "Combo2", "PushButton7", "PushButton8",
                               "Text1", "Check1"}));
    }
};

QTEST_MAIN(TestForm1Layout)
#include "tst_form1layout.moc"
