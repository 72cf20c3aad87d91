/*
 * Converts between twips and pixels at the primary screen's logical DPI, centres a window on its
 * screen, and paints a window and some kinds of its children with the system palette's button
 * colour.
 */
#include "MainHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace textquarry::Main {

namespace {

constexpr double TwipsPerInch = 1440.0;
// Used when there is no primary screen; at 96 dpi a pixel is 1440 / 96 = 15 twips.
constexpr double FallbackDotsPerInch = 96.0;

double logicalDotsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : FallbackDotsPerInch;
}

// Only group boxes, check boxes, option buttons and labels take the colour; other controls keep
// their palette.
bool takesFaceColor(const QWidget& control) {
    return qobject_cast<const QGroupBox*>(&control) || qobject_cast<const QCheckBox*>(&control) ||
           qobject_cast<const QRadioButton*>(&control) || qobject_cast<const QLabel*>(&control);
}

void paintBackground(QWidget& widget, const QColor& color) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, color);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

} // namespace

// The frame size includes the border and title bar, so the whole window is centred: an 800×600
// frame on a 1920×1080 screen at the origin goes to (560, 240). With no screen at all the window
// stays where it is.
void CenterForm(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = window.frameGeometry().size();
    window.move(area.x() + (area.width() - size.width()) / 2,
                area.y() + (area.height() - size.height()) / 2);
}

void ApplyFaceColor(QWidget& window) {
    const QColor face = QApplication::palette().color(QPalette::Button);
    paintBackground(window, face);
    const QList<QWidget*> controls = window.findChildren<QWidget*>();
    for (QWidget* control : controls) {
        if (takesFaceColor(*control))
            paintBackground(*control, face);
    }
}

// Rounds to the nearest pixel: at 96 dpi, 100 twips give 6.67, so 7 pixels, and 7 pixels convert
// back to 105 twips, so a round trip need not return its input.
int TwipsToPixels(int twips) {
    return static_cast<int>(std::lround(twips * logicalDotsPerInch() / TwipsPerInch));
}

int PixelsToTwips(int pixels) {
    return static_cast<int>(std::lround(pixels * TwipsPerInch / logicalDotsPerInch()));
}

} // namespace textquarry::Main
