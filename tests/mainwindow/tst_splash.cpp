/*
 * Drives Splash::SplashShow and Splash::WaitSeconds under a scripted clock. ClockSteps hands the
 * platform clock the listed times in turn and calls back with each step's index. This lets a test
 * look at the picture while SplashShow waits, and check how far the clock was read. Pictures are
 * PNG files written to the Splash folder under the program folder. The ShowAgain value in the
 * settings store decides whether the picture shows.
 */
#include "ClockSteps.h"
#include "MainWindowTesting.h"
#include "mainwindow/Splash.h"
#include "services/MainHelpers.h"
#include "support/TreeBuilder.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace textquarry;

using namespace Qt::StringLiterals;
using Main::TwipsToPixels;
using textquarry::test::absentValue;
using textquarry::test::ClockSteps;
using textquarry::test::ScriptedScope;
using textquarry::test::store;
using textquarry::test::stored;
using textquarry::test::texts;
using textquarry::test::TreeBuilder;

// The start-up picture: when it shows, how it is laid out, how long it stays,
// and the check box that hides it next time.
class TestSplash : public QObject {
    Q_OBJECT

private:
    // Fresh for each test function. Pictures and settings are placed under it before the Splash is
    // built.
    std::unique_ptr<ScriptedScope> m_scope;

    // Creates the Splash folder and writes a solid PNG of the given size. Tests later compare that
    // size with the window's size.
    void picture(const QString& name, QSize size) {
        TreeBuilder(m_scope->programFolder()).folder(u"Splash"_s);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(m_scope->programFolder() + u"/Splash/"_s + name, "PNG"));
    }

private Q_SLOTS:
    void init() { m_scope = std::make_unique<ScriptedScope>(); }
    void cleanup() { m_scope.reset(); }

    void shownWhenDue_data() {
        QTest::addColumn<QString>("showAgain");
        QTest::addColumn<QStringList>("files");
        // An invalid size means the picture must not show. Otherwise the window is expected to
        // take the picture's size.
        QTest::addColumn<QSize>("shownSize"); // empty: not shown

        const QStringList onePicture = texts({"a.png"});
        QTest::newRow("ShowAgain absent") << absentValue() << onePicture << QSize(120, 90);
        QTest::newRow("ShowAgain 0") << u"0"_s << onePicture << QSize(120, 90);
        QTest::newRow("ShowAgain not a number") << u"later"_s << onePicture << QSize(120, 90);
        // ShowAgain 1 or 2 keeps the picture hidden, while absent, 0 or a non-number lets it show.
        QTest::newRow("ShowAgain 1") << u"1"_s << onePicture << QSize();
        QTest::newRow("ShowAgain 2") << u"2"_s << onePicture << QSize();
        QTest::newRow("empty folder") << absentValue() << QStringList() << QSize();
        // Pictures are taken in name order, so a.png (120 by 90) wins over b.png even though it is
        // written second.
        QTest::newRow("the first picture by name")
            << absentValue() << texts({"b.png", "a.png"}) << QSize(120, 90);
        QTest::newRow("a file that is no picture is passed over")
            << absentValue() << texts({"0-readme.txt", "b.png"}) << QSize(80, 60);
        QTest::newRow("no picture at all") << absentValue() << texts({"0-readme.txt"}) << QSize();
    }

    void shownWhenDue() {
        QFETCH(QString, showAgain);
        QFETCH(QStringList, files);
        QFETCH(QSize, shownSize);
        if (showAgain != absentValue())
            store("ShowAgain", showAgain);
        TreeBuilder(m_scope->programFolder()).folder(u"Splash"_s);
        for (const QString& file : files) {
            if (file.endsWith(u".png"_s))
                picture(file, file == u"a.png"_s ? QSize(120, 90) : QSize(80, 60));
            else
                TreeBuilder(m_scope->programFolder()).file(u"Splash/"_s + file);
        }

        Splash splash;
        m_scope->platform().setTimeOfDay(1000);
        bool visible = false;
        QSize size;
        // The wait starts at 1000. The reading of 1004 at step 1 is when visibility and size are
        // sampled.
        ClockSteps clock(m_scope->platform(), {1000, 1004}, [&](int step) {
            if (step == 1) {
                visible = splash.isVisible();
                size = splash.size();
            }
        });
        splash.SplashShow();

        QCOMPARE(visible, shownSize.isValid());
        if (shownSize.isValid())
            QCOMPARE(size, shownSize);
        // In every row the picture is hidden by the time SplashShow returns.
        QVERIFY(!splash.isVisible());
    }

    void noFolderShowsNothing() {
        Splash splash;
        ClockSteps clock(m_scope->platform(), {4});
        splash.SplashShow();
        // Without a Splash folder the clock is never read, so no wait takes place.
        QCOMPARE(clock.stepsTaken(), 0);
        QVERIFY(!splash.isVisible());
    }

    void layout() {
        picture(u"a.png"_s, QSize(300, 200));
        Splash splash;
        QRect image, check, right, bottom;
        QString title;
        QPoint centre;
        ClockSteps clock(m_scope->platform(), {0, 4}, [&](int step) {
            if (step == 0)
                return;
            image = splash.Image1->geometry();
            check = splash.Check1->geometry();
            right = splash.Line3->geometry();
            bottom = splash.Line4->geometry();
            title = splash.windowTitle();
            centre = splash.frameGeometry().center();
        });
        splash.SplashShow();

        QCOMPARE(image, QRect(0, 0, 300, 200));
        // The check box ends 20 twips, converted with TwipsToPixels, above the picture's bottom
        // edge.
        QCOMPARE(check.bottom() + 1, 200 - TwipsToPixels(20));
        QCOMPARE(splash.Check1->text(), u"Hide this at next startup"_s);
        // Line3 and Line4 run along the right and bottom edges of the 300 by 200 picture, and
        // Line1 and Line2 along the left and top.
        QCOMPARE(right.right(), 299);
        QCOMPARE(bottom.bottom(), 199);
        QCOMPARE(splash.Line1->geometry().left(), 0);
        QCOMPARE(splash.Line2->geometry().top(), 0);
        QCOMPARE(title, u"Textquarry"_s);
        const QPoint screenCentre = splash.screen()->geometry().center();
        QVERIFY((centre - screenCentre).manhattanLength() <= 2);
    }

    // Four seconds on the clock, no fewer: the picture is still up at 3.9.
    void staysFourSeconds() {
        picture(u"a.png"_s, QSize(40, 30));
        Splash splash;
        m_scope->platform().setTimeOfDay(500);
        QList<bool> visible;
        // The wait ends at the first reading at or past 504. The readings 502, 503.9 and 504 are
        // taken with the picture still up, and 510 is never read.
        ClockSteps clock(m_scope->platform(), {500, 502, 503.9, 504, 510}, [&](int step) {
            if (step > 0)
                visible.append(splash.isVisible());
        });
        splash.SplashShow();
        QCOMPARE(m_scope->platform().timeOfDay(), 504.0);
        QCOMPARE(visible, (QList<bool>{true, true, true}));
    }

    // Ticking and unticking during the pause stores each value.
    void checkBoxIsStored() {
        picture(u"a.png"_s, QSize(40, 30));
        Splash splash;
        QStringList storedValues;
        ClockSteps clock(m_scope->platform(), {0, 1, 2, 4}, [&](int step) {
            if (step == 1 || step == 2) {
                // Each click stores the new value at once: ticking writes 1 and unticking writes
                // 0.
                splash.Check1->click();
                storedValues.append(stored("ShowAgain"));
            }
        });
        splash.SplashShow();
        QCOMPARE(storedValues, texts({"1", "0"}));
    }

    void waitSeconds_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QList<double>>("clock");
        QTest::addColumn<double>("endsAt");
        QTest::newRow("four seconds")
            << 100.0 << 4.0 << QList<double>{101, 103.99, 104, 110} << 104.0;
        // The clock wraps at midnight, so four seconds from 86398 end at 2. The readings 86399.9
        // and 1.9 fall short, and 2.0 ends the wait.
        QTest::newRow("across midnight")
            << 86398.0 << 4.0 << QList<double>{86399.9, 1.9, 2.0, 5.0} << 2.0;
        // Half a second from 10 ends at the first reading at or past 10.5.
        QTest::newRow("a fraction") << 10.0 << 0.5 << QList<double>{10.25, 10.5, 11} << 10.5;
        // Zero seconds returns without reading the clock, leaving it at the start time.
        QTest::newRow("no time") << 10.0 << 0.0 << QList<double>{11} << 10.0;
    }

    void waitSeconds() {
        QFETCH(double, start);
        QFETCH(double, seconds);
        QFETCH(QList<double>, clock);
        QFETCH(double, endsAt);
        m_scope->platform().setTimeOfDay(start);
        ClockSteps steps(m_scope->platform(), clock);
        // WaitSeconds is static and needs no Splash window.
        Splash::WaitSeconds(seconds);
        QCOMPARE(m_scope->platform().timeOfDay(), endsAt);
    }
};

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
