/*
 * Builds the main window under a scripted scope, with different files placed in the program
 * folder, and checks what Form_Load does with them. The checks cover the skin style sheet and face
 * colours, the hand cursor file, and the random draw that opens the web site. They also cover the
 * centred position, the caption and the start-up picture shown part way through loading.
 * pointerRule checks how a mouse move over a button, a frame or the window background changes the
 * pointer value and the cursor shape. Moves are sent straight to widgets, so no real mouse is
 * needed.
 */
#include "ClockSteps.h"
#include "MainWindowTesting.h"
#include "mainwindow/Form1.h"
#include "mainwindow/Splash.h"
#include "services/ListView.h"
#include "services/PointerShape.h"
#include "services/ProductIdentity.h"
#include "services/WindowPointer.h"
#include "support/TreeBuilder.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QImageWriter>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <memory>

using namespace textquarry;

using namespace Qt::StringLiterals;
using textquarry::test::ClockSteps;
using textquarry::test::ScriptedScope;
using textquarry::test::texts;
using textquarry::test::TreeBuilder;

namespace {

// A cursor file: an icon file whose type field says cursor and whose first
// entry holds the hot spot.
QByteArray cursorFile(QSize size, QPoint hotSpot) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixelColor(hotSpot, Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image is written as an icon first, and the bytes are then patched into cursor form.
    if (!QImageWriter(&buffer, "ico").write(image))
        qFatal("cannot write an icon");
    // The 16-bit type field at offset 2 of the header is 1 for icons and 2 for cursors. The 6-byte
    // header is followed by the first 16-byte directory entry. In an icon, that entry's fields at
    // offsets 10 and 12 hold plane count and bit count; in a cursor they hold hot spot x and y,
    // here 9 and 3.
    qToLittleEndian<quint16>(2, bytes.data() + 2);
    qToLittleEndian<quint16>(quint16(hotSpot.x()), bytes.data() + 10);
    qToLittleEndian<quint16>(quint16(hotSpot.y()), bytes.data() + 12);
    return bytes;
}

void moveMouseOver(QWidget& widget) {
    // Point (2, 2) lies just inside any control's top-left corner. The move carries no buttons and
    // goes straight to the widget without moving the real mouse.
    const QPointF inside(2, 2);
    QMouseEvent move(QEvent::MouseMove, inside, widget.mapToGlobal(inside), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
}

QColor faceColor() {
    // The colour the skinned window, frames and check box are expected to take: the application
    // palette's button colour.
    return QApplication::palette().color(QPalette::Button);
}

} // namespace

// The start-up sequence: skin, position, cursor, web site, start-up picture,
// caption; and the pointer rule over buttons, frames and the background.
class TestForm1Startup : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScriptedScope> m_scope;
    std::unique_ptr<Form1> m_form;

    TreeBuilder programFolder() const { return TreeBuilder(m_scope->programFolder()); }

    // Builds and loads the window without showing it, after each test has placed its files.
    void load() {
        m_form = std::make_unique<Form1>();
        m_form->Form_Load();
    }

    QWidget* control(const QString& name) const {
        // findChild searches only children, so the window itself is matched by its own name.
        return name == u"Form1"_s ? m_form.get() : m_form->findChild<QWidget*>(name);
    }

private Q_SLOTS:
    void init() { m_scope = std::make_unique<ScriptedScope>(); }

    void cleanup() {
        m_form.reset();
        m_scope.reset();
    }

    void withoutSkin() {
        load();
        // With no x/o.cjs the skin framework stays unloaded and no style sheet is set. Both the
        // window and the frame keep a white background.
        QVERIFY(!m_form->SkinFramework1().isLoaded());
        QCOMPARE(m_form->styleSheet(), QString());
        QCOMPARE(m_form->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(m_form->Frame1->palette().color(QPalette::Window), QColor(Qt::white));
    }

    // A folder of the skin file's name is no skin.
    void skinFolderIsNoSkin() {
        programFolder().folder(u"x/o.cjs"_s);
        load();
        QVERIFY(!m_form->SkinFramework1().isLoaded());
        QCOMPARE(m_form->palette().color(QPalette::Window), QColor(Qt::white));
    }

    // The example skin that ships with the program parses and gives the
    // buttons its colour.
    void shippedExampleSkin() {
        QFile example(QStringLiteral(TQ_EXAMPLE_SKIN));
        QVERIFY(example.open(QIODevice::ReadOnly));
        programFolder().file(u"x/o.cjs"_s, example.readAll());
        // Any style-sheet warning during load fails the test, so the shipped skin must parse
        // without one.
        QTest::failOnWarning(
            QRegularExpression(u"style ?sheet"_s, QRegularExpression::CaseInsensitiveOption));
        load();
        m_form->show();
        // The button is grabbed only after the window is exposed. The pixel 6 in from the left at
        // half height is compared with the skin's colour.
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        const QImage button = m_form->PushButton3->grab().toImage();
        QCOMPARE(button.pixelColor(6, button.height() / 2).name(), u"#2f4f75"_s);
    }

    void withSkin() {
        const QByteArray sheet = "QPushButton { color: #204060; }\n";
        programFolder().file(u"x/o.cjs"_s, sheet);
        load();

        QVERIFY(m_form->SkinFramework1().isLoaded());
        // The file's text becomes the window's style sheet verbatim.
        QCOMPARE(m_form->styleSheet(), QString::fromUtf8(sheet));
        // The framework is loaded with child controls, dialogs and frames all skinned.
        QVERIFY(m_form->SkinFramework1().options() & SkinFramework::SkinChildControls);
        QVERIFY(m_form->SkinFramework1().skinDialogs());
        QVERIFY(m_form->SkinFramework1().skinFrames());
        // The window, its frames and its check box take the face colour; the
        // text box and the lists keep their own background.
        for (const QWidget* faced :
             {static_cast<QWidget*>(m_form.get()), static_cast<QWidget*>(m_form->Frame1),
              static_cast<QWidget*>(m_form->Frame2), static_cast<QWidget*>(m_form->Frame3),
              static_cast<QWidget*>(m_form->Frame4), static_cast<QWidget*>(m_form->Check1)})
            QCOMPARE(faced->palette().color(QPalette::Window), faceColor());
        QCOMPARE(m_form->Text1->palette().color(QPalette::Base), QColor(Qt::white));
        for (const QComboBox* list : {m_form->Combo1, m_form->Combo2, m_form->Combo3})
            QCOMPARE(list->palette().color(QPalette::Button), QColor(Qt::white));
    }

    void handCursor_data() {
        // An empty value means no file is written. The unreadable row writes text that is no
        // image, and the warning its load gives is expected rather than left to fail the run.
        QTest::addColumn<QByteArray>("file"); // empty: no cursor file
        QTest::addColumn<bool>("custom");
        QTest::newRow("no cursor file") << QByteArray() << false;
        QTest::newRow("cursor file") << cursorFile(QSize(32, 32), QPoint(9, 3)) << true;
        QTest::newRow("unreadable cursor file") << QByteArray("not a cursor") << false;
    }

    void handCursor() {
        QFETCH(QByteArray, file);
        QFETCH(bool, custom);
        if (!file.isEmpty())
            programFolder().file(u"HAND-M.CUR"_s, file);
        if (!file.isEmpty() && !custom)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"cannot be read"_s));
        load();

        // hasCustomImage reports whether the cursor file was read.
        QCOMPARE(m_form->pointer().hasCustomImage(), custom);
        moveMouseOver(*m_form->PushButton6);
        // Over a button the pointer value becomes Custom in every row; only the shape differs. It
        // is the file's bitmap with its hot spot, or else the system pointing hand.
        QCOMPARE(m_form->pointer().value(), textquarry::Pointer::Custom);
        if (custom) {
            QCOMPARE(m_form->cursor().shape(), Qt::BitmapCursor);
            QCOMPARE(m_form->cursor().hotSpot(), QPoint(9, 3));
        } else {
            QCOMPARE(m_form->cursor().shape(), Qt::PointingHandCursor);
        }
    }

    void webSite_data() {
        // The row names read a fraction f as draw int(f * 100) + 1. For example, 0.0699 gives
        // 6.99, cut to 6, then 7, while 0.07 gives 8. Only draw 7 opens the web site.
        QTest::addColumn<double>("fraction");
        QTest::addColumn<bool>("opened");
        QTest::newRow("draw 7") << 0.06 << true;
        QTest::newRow("draw 7, upper end") << 0.0699 << true;
        QTest::newRow("draw 6") << 0.0599 << false;
        QTest::newRow("draw 8") << 0.07 << false;
        QTest::newRow("draw 1") << 0.0 << false;
        QTest::newRow("draw 100") << 0.999 << false;
    }

    void webSite() {
        QFETCH(double, fraction);
        QFETCH(bool, opened);
        // The time of day becomes the random seed, as lastSeed confirms.
        m_scope->platform().setTimeOfDay(45296.25);
        // The fraction under test comes first, and each row's expected outcome follows it alone.
        m_scope->platform().setRandomFractions({fraction, 0.06, 0.06});
        load();
        QCOMPARE(m_scope->platform().lastSeed(), 45296.25);
        // The site's address is opened on the desktop once, or not at all.
        QCOMPARE(m_scope->platform().openedOnDesktop(),
                 opened ? QStringList{QString(ProductIdentity::WebSiteAddress)} : QStringList());
    }

    void captionAndPosition() {
        load();
        QCOMPARE(m_form->windowTitle(), u"Textquarry"_s);
        QVERIFY(!m_form->windowIcon().isNull());
        const QPoint screenCentre = m_form->screen()->geometry().center();
        // Centred within two pixels of Manhattan distance, which allows for rounding.
        QVERIFY((m_form->frameGeometry().center() - screenCentre).manhattanLength() <= 2);
    }

    // The picture shows in the middle of the load: after the web site draw,
    // before the caption, the file list's column and the options.
    void startupPictureDuringLoad() {
        // One picture in the Splash folder makes the picture show, and fraction 0.06 makes the
        // draw open the web site.
        TreeBuilder(m_scope->programFolder()).folder(u"Splash"_s);
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        QVERIFY(image.save(m_scope->programFolder() + u"/Splash/start.png"_s));
        m_scope->platform().setRandomFractions({0.06});

        m_form = std::make_unique<Form1>();
        bool pictureShown = false;
        QStringList seenDuringPicture;
        // The clock steps from 0 to 4. At step 1 the picture is up, so that is when the load state
        // is sampled.
        ClockSteps clock(m_scope->platform(), {0, 4}, [&](int step) {
            if (step == 0)
                return;
            pictureShown = m_form->splash().isVisible();
            seenDuringPicture << m_form->windowTitle()
                              << QString::number(m_form->ListView1->columnCount())
                              << QString::number(m_form->Combo1->count())
                              << QString::number(m_scope->platform().openedOnDesktop().size());
        });
        m_form->Form_Load();

        QVERIFY(pictureShown);
        // At that moment the caption is still Form1, the list has no column and Combo1 has no
        // entries. The web site has already been opened once.
        QCOMPARE(seenDuringPicture, texts({"Form1", "0", "0", "1"}));
        QVERIFY(!m_form->splash().isVisible());
        QCOMPARE(m_form->windowTitle(), u"Textquarry"_s);
    }

    void pointerRule_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("over");
        QTest::addColumn<int>("after");
        QTest::addColumn<Qt::CursorShape>("shown");
        // Over any of these buttons the arrow becomes the hand (Custom), shown as the pointing
        // hand because no cursor file is present. Busy stays busy with the wait shape.
        for (const char* button : {"PushButton1", "PushButton3", "PushButton4", "PushButton6",
                                   "PushButton7", "PushButton8"}) {
            QTest::addRow("arrow, over %s", button)
                << textquarry::Pointer::Default << QString::fromLatin1(button)
                << textquarry::Pointer::Custom << Qt::PointingHandCursor;
            QTest::addRow("busy, over %s", button)
                << textquarry::Pointer::Busy << QString::fromLatin1(button)
                << textquarry::Pointer::Busy << Qt::WaitCursor;
        }
        // Over the window background or a frame the hand goes back to the default arrow, and busy
        // is again left alone.
        for (const char* area : {"Form1", "Frame1", "Frame2", "Frame3", "Frame4"}) {
            QTest::addRow("hand, over %s", area)
                << textquarry::Pointer::Custom << QString::fromLatin1(area)
                << textquarry::Pointer::Default << Qt::ArrowCursor;
            QTest::addRow("busy, over %s", area)
                << textquarry::Pointer::Busy << QString::fromLatin1(area)
                << textquarry::Pointer::Busy << Qt::WaitCursor;
        }
    }

    void pointerRule() {
        QFETCH(int, before);
        QFETCH(QString, over);
        QFETCH(int, after);
        QFETCH(Qt::CursorShape, shown);
        load();
        // The starting value is set straight on the pointer after load, bypassing any earlier
        // mouse move.
        m_form->pointer().setValue(before);
        QWidget* target = control(over);
        QVERIFY(target);
        moveMouseOver(*target);
        QCOMPARE(m_form->pointer().value(), after);
        QCOMPARE(m_form->cursor().shape(), shown);
    }
};

QTEST_MAIN(TestForm1Startup)
#include "tst_form1startup.moc"
