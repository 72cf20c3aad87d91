/*
 * Gives the windows' designed controls their bold Arial fonts, their twip-based rectangles and
 * their white backgrounds. Placement converts each twip value through the shared twips-to-pixels
 * conversion.
 */
#include "ControlLayout.h"

#include "MainHelpers.h"

#include <QPalette>
#include <QWidget>

namespace textquarry::ControlLayout {

QFont ArialBold(double points) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

void PlaceTwips(QWidget& widget, int left, int top, int width, int height) {
    using Main::TwipsToPixels;
    widget.setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                       TwipsToPixels(height));
}

// Window, Base and Button all turn white, so frames, text fields and buttons share one background,
// and autofill makes the widget actually paint it.
void PaintWhite(QWidget& widget) {
    QPalette white = widget.palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Button, Qt::white);
    widget.setPalette(white);
    widget.setAutoFillBackground(true);
}

} // namespace textquarry::ControlLayout
