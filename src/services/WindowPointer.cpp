#include "WindowPointer.h"

#include "PointerShape.h"

#include <QEvent>
#include <QFile>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>
#include <QtEndian>

namespace textquarry {

WindowPointer::WindowPointer(QWidget& window) : QObject(&window), m_window(window) {
    watchBackground(window);
}

void WindowPointer::setValue(int value) {
    m_value = value;
    switch (value) {
    case Pointer::Busy:
        m_window.setCursor(Qt::WaitCursor);
        break;
    case Pointer::Custom:
        m_window.setCursor(m_custom);
        break;
    case Pointer::Arrow:
        m_window.setCursor(Qt::ArrowCursor);
        break;
    default:
        m_window.unsetCursor();
        break;
    }
}

bool WindowPointer::loadCustomImage(const QString& cursorFile) {
    QCursor cursor;
    if (!LoadCursorFile(cursorFile, cursor))
        return false;
    m_custom = cursor;
    m_hasCustomImage = true;
    if (m_value == Pointer::Custom)
        setValue(m_value);
    return true;
}

void WindowPointer::watchButton(QWidget& button) {
    button.setMouseTracking(true);
    button.setProperty("tqPointerRole", Pointer::Custom);
    button.installEventFilter(this);
}

void WindowPointer::watchBackground(QWidget& area) {
    area.setMouseTracking(true);
    area.setProperty("tqPointerRole", Pointer::Default);
    area.installEventFilter(this);
}

bool WindowPointer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseMove && event->type() != QEvent::Enter)
        return QObject::eventFilter(watched, event);
    const QVariant role = watched->property("tqPointerRole");
    if (!role.isValid())
        return QObject::eventFilter(watched, event);
    hover(role.toInt());
    // A button ignores moves while no mouse button is down, and Qt then hands
    // the move on to the window behind it, whose rule would show the arrow
    // over the button. Such a move ends at the button.
    if (role.toInt() == Pointer::Custom && event->type() == QEvent::MouseMove)
        return static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton;
    return false;
}

void WindowPointer::hover(int value) {
    if (m_value != Pointer::Busy && m_value != value)
        setValue(value);
}

bool LoadCursorFile(const QString& path, QCursor& cursor) {
    QPixmap image(path);
    if (image.isNull())
        return false;
    // A .cur file keeps the hot spot in its first directory entry, where an
    // icon keeps its planes and bit count.
    int hotX = -1;
    int hotY = -1;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(14);
        if (head.size() == 14 && qFromLittleEndian<quint16>(head.constData() + 2) == 2) {
            hotX = qFromLittleEndian<quint16>(head.constData() + 10);
            hotY = qFromLittleEndian<quint16>(head.constData() + 12);
        }
    }
    cursor = QCursor(image, hotX, hotY);
    return true;
}

} // namespace textquarry
