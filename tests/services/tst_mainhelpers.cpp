/*
 * Tests Main's unit and window helpers and ProgramFolder's mapping of names. The helpers convert
 * between twips and pixels at 96 dpi, centre a window on the primary screen, and paint containers
 * and labels with the button face color. ProgramFolder joins relative names onto the program
 * folder. ProgramPlacement::set overrides that folder for testing, and an empty value restores the
 * application directory.
 */
#include "services/MainHelpers.h"
#include "services/ProgramFolder.h"
#include "support/WindowInternals.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

using namespace textquarry;

class MainHelpersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twipsAt96Dpi_data();
    void twipsAt96Dpi();
    void centerForm_data();
    void centerForm();
    void faceColor();
    void programFolder_data();
    void programFolder();
};

void MainHelpersTest::twipsAt96Dpi_data() {
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixels");

    // At 96 dpi one pixel is 15 twips (1440 per inch / 96): 8040 / 15 = 536. 8 twips is 0.53
    // pixels, which rounds to 1.
    QTest::newRow("one pixel") << 15 << 1;
    QTest::newRow("an inch") << 1440 << 96;
    QTest::newRow("main window width") << 8040 << 536;
    QTest::newRow("list width") << 7800 << 520;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("half a pixel rounds up") << 8 << 1;
}

void MainHelpersTest::twipsAt96Dpi() {
    QFETCH(int, twips);
    QFETCH(int, pixels);
    // The table holds only at 96 dpi, so other screens skip it.
    if (!qFuzzyCompare(QGuiApplication::primaryScreen()->logicalDotsPerInch(), 96.0))
        QSKIP("the table is for a screen of 96 dpi");

    QCOMPARE(Main::TwipsToPixels(twips), pixels);
    // Only multiples of 15 survive the round trip: 8 twips gives 1 pixel, which gives back 15.
    if (twips % 15 == 0)
        QCOMPARE(Main::PixelsToTwips(pixels), twips);
}

void MainHelpersTest::centerForm_data() {
    QTest::addColumn<QSize>("size");

    QTest::newRow("main window") << QSize(536, 525);
    QTest::newRow("small") << QSize(100, 40);
    QTest::newRow("odd size") << QSize(301, 199);
}

void MainHelpersTest::centerForm() {
    QFETCH(QSize, size);
    QWidget window;
    window.resize(size);
    window.move(0, 0);

    Main::CenterForm(window);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = window.frameGeometry();
    // Compares the frame margins on opposite sides, allowing one pixel for an odd leftover.
    QVERIFY(qAbs((frame.left() - screen.left()) - (screen.right() - frame.right())) <= 1);
    QVERIFY(qAbs((frame.top() - screen.top()) - (screen.bottom() - frame.bottom())) <= 1);
}

void MainHelpersTest::faceColor() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* frame = new QGroupBox(QStringLiteral("Options"));
    auto* frameLayout = new QVBoxLayout(frame);
    auto* check = new QCheckBox(QStringLiteral("Match Case"));
    auto* option = new QRadioButton(QStringLiteral("x"));
    auto* nestedLabel = new QLabel(QStringLiteral("lines above"));
    frameLayout->addWidget(check);
    frameLayout->addWidget(option);
    frameLayout->addWidget(nestedLabel);
    auto* label = new QLabel(QStringLiteral("Search word"));
    auto* text = new QLineEdit;
    auto* button = new QPushButton(QStringLiteral("Help"));
    layout->addWidget(frame);
    layout->addWidget(label);
    layout->addWidget(text);
    layout->addWidget(button);
    // Starts the window white, so a helper that did nothing would fail the comparison.
    QPalette white = window.palette();
    white.setColor(QPalette::Window, Qt::white);
    window.setPalette(white);

    Main::ApplyFaceColor(window);

    // The window, the group box, the check box, the radio button and both labels must take the
    // application's button color as Window and fill their backgrounds. The line edit and push
    // button must keep no palette of their own.
    const QColor face = QApplication::palette().color(QPalette::Button);
    for (QWidget* painted : QList<QWidget*>{&window, frame, check, option, nestedLabel, label}) {
        QCOMPARE(painted->palette().color(QPalette::Window), face);
        QVERIFY(painted->autoFillBackground());
    }
    for (QWidget* untouched : QList<QWidget*>{text, button}) {
        QVERIFY(!untouched->testAttribute(Qt::WA_SetPalette));
        QVERIFY(!untouched->autoFillBackground());
    }
}

void MainHelpersTest::programFolder_data() {
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("expected");

    QTest::newRow("file") << QStringLiteral("HAND-M.CUR") << QStringLiteral("HAND-M.CUR");
    QTest::newRow("slash") << QStringLiteral("x/o.cjs") << QStringLiteral("x/o.cjs");
    // Backslashes in the relative name become slashes.
    QTest::newRow("backslash") << QStringLiteral("x\\o.cjs") << QStringLiteral("x/o.cjs");
    QTest::newRow("folder") << QStringLiteral("Samples") << QStringLiteral("Samples");
}

void MainHelpersTest::programFolder() {
    QFETCH(QString, relative);
    QFETCH(QString, expected);

    QCOMPARE(textquarry::ProgramFolder::path(), QCoreApplication::applicationDirPath());
    QCOMPARE(textquarry::ProgramFolder::filePath(relative),
             QCoreApplication::applicationDirPath() + u'/' + expected);

    // With a folder set for testing, names join onto it instead of the application directory.
    textquarry::test::ProgramPlacement::set(QStringLiteral("/opt/elsewhere"));
    QCOMPARE(textquarry::ProgramFolder::filePath(relative),
             QStringLiteral("/opt/elsewhere/") + expected);
    textquarry::test::ProgramPlacement::set(QString());
    QCOMPARE(textquarry::ProgramFolder::path(), QCoreApplication::applicationDirPath());
}

QTEST_MAIN(MainHelpersTest)
#include "tst_mainhelpers.moc"
