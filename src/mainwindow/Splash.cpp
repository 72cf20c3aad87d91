/*
 * Builds and shows the start-up picture. The constructor creates the label, the check box and four
 * black lines. SplashShow picks the first readable image in the Splash folder, sizes the window
 * and its frame to it, then keeps events running for four seconds before hiding the window. The
 * check box writes "ShowAgain" as soon as it changes, and SplashShow reads that value before it
 * shows anything.
 */
#include "Splash.h"

#include "engine/text/DocumentReader.h"
#include "services/FailureReport.h"
#include "services/MainHelpers.h"
#include "services/Platform.h"
#include "services/ProductIdentity.h"
#include "services/ProgramFolder.h"
#include "services/SettingsStore.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <algorithm>

namespace textquarry {

using Main::TwipsToPixels;

namespace {

constexpr double PauseSeconds = 4;
// 86400 seconds, used to undo the jump back at midnight.
constexpr double SecondsPerDay = 24 * 60 * 60;

QWidget* makeLine(QWidget& parent, const char* name) {
    auto* line = new QWidget(&parent);
    line->setObjectName(QString::fromLatin1(name));
    // Without auto-fill the widget would not paint its palette's Window colour, and the line would
    // stay invisible.
    line->setAutoFillBackground(true);
    QPalette black = line->palette();
    black.setColor(QPalette::Window, Qt::black);
    line->setPalette(black);
    return line;
}

// Seconds from `start` to `now` on a clock that starts again at midnight.
double elapsedSeconds(double start, double now) {
    const double elapsed = now - start;
    // For example, a start at 86398 (23:59:58) and a reading of 1 give -86397, plus 86400, which
    // is 3 seconds. This holds only for waits shorter than a day.
    return elapsed < 0 ? elapsed + SecondsPerDay : elapsed;
}

} // namespace

Splash::Splash(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::SplashScreen) {
    setObjectName(QStringLiteral("Splash"));
    setWindowTitle(QString(ProductIdentity::ApplicationTitle));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));

    Check1 = new QCheckBox(QStringLiteral("Hide this at next startup"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->adjustSize();
    // Only the x position is set here; SplashShow sets y once the picture's height is known.
    Check1->move(TwipsToPixels(120), 0);

    Line1 = makeLine(*this, "Line1");
    Line2 = makeLine(*this, "Line2");
    Line3 = makeLine(*this, "Line3");
    Line4 = makeLine(*this, "Line4");

    // Because the signal is connected, a click during the pause is stored at once.
    connect(Check1, &QCheckBox::stateChanged, this, &Splash::Check1_Click);
}

QString Splash::PictureFile() {
    // The first file of the folder in name order that is a picture.
    const QDir folder(ProgramFolder::filePath(QStringLiteral("Splash")));
    // Only files are listed, sorted by name without regard to case, so "b.png" comes before
    // "C.jpg".
    const QStringList names = folder.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        // canRead looks at the file's content, not its extension, so a misnamed file is skipped
        // and the next name is tried.
        if (FileExists(path) && QImageReader(path).canRead())
            return path;
    }
    return {};
}

void Splash::SplashShow() {
    if (SettingsStore().readInteger(SettingsKey::ShowAgain, 0) != 0)
        return;
    const QString picture = PictureFile();
    if (picture.isEmpty())
        return;
    const QPixmap pixmap(picture);
    // A picture the reader accepted can still fail to load here; then nothing shows.
    if (pixmap.isNull())
        return;

    setWindowTitle(QString(ProductIdentity::ApplicationTitle));
    const int width = pixmap.width();
    const int height = pixmap.height();
    Image1->setGeometry(0, 0, width, height);
    Image1->setPixmap(pixmap);
    setFixedSize(width, height);
    // The check box sits 20 twips above the bottom edge, over the picture.
    Check1->move(Check1->x(), height - Check1->height() - TwipsToPixels(20));
    Check1->raise();

    // The frame: left, top, right and bottom edge.
    const int thickness = std::max(1, TwipsToPixels(10));
    Line1->setGeometry(0, 0, thickness, height);
    Line2->setGeometry(0, 0, width, thickness);
    Line3->setGeometry(width - thickness, 0, thickness, height);
    Line4->setGeometry(0, height - thickness, width, thickness);
    // Raised so that the lines paint over the picture, which is the same size as the window.
    for (QWidget* line : {Line1, Line2, Line3, Line4})
        line->raise();

    show();
    // Centring comes after show(), once the fixed size has taken effect.
    Main::CenterForm(*this);
    WaitSeconds(PauseSeconds);
    hide();
}

void Splash::WaitSeconds(double seconds) {
    Platform& platform = Platform::current();
    const double start = platform.timeOfDay();
    // The heartbeat wakes the loop when nothing else happens, so the clock is
    // looked at often without spinning.
    QTimer heartbeat;
    // Every 20 ms the timer posts an event, which wakes the waiting processEvents call below.
    heartbeat.start(20);
    // Each call blocks until some event arrives, so the loop checks the clock at least every 20 ms
    // without burning the CPU.
    while (elapsedSeconds(start, platform.timeOfDay()) < seconds)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void Splash::Check1_Click() {
    SettingsStore().write(SettingsKey::ShowAgain, Check1->isChecked() ? 1 : 0);
}

} // namespace textquarry
