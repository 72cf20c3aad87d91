#pragma once

#include "services/YieldPoint.h"

#include <QAbstractButton>

namespace textquarry {

// Runs the window's handler on each click of the button, until the handler
// ends or the program does: the end of the program is never thrown back into
// the event loop.
template <class Window>
void connectCommand(QAbstractButton* button, Window* window, void (Window::*handler)()) {
    QObject::connect(button, &QAbstractButton::clicked, window, [window, handler] {
        runUntilProgramEnds([window, handler] { (window->*handler)(); });
    });
}

} // namespace textquarry
