#pragma once

#include <QFont>
#include <QString>

class QWidget;

// How the windows lay out their controls: designed rectangles in twips, bold
// Arial, white design backgrounds, designer names.
namespace textquarry::ControlLayout {

QFont ArialBold(double points);
// Places a control at its designed rectangle, given in twips.
void PlaceTwips(QWidget& widget, int left, int top, int width, int height);
// The white design background of windows, frames and boxes.
void PaintWhite(QWidget& widget);

// Gives a control its designer name as object name, so tests find it.
template <class Control> Control* Named(Control* control, const char* name) {
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

} // namespace textquarry::ControlLayout
