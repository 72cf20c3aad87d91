/*
 * Adds a checkable "Linux text" action to a list's context menu and keeps the list's tooltip in
 * step with it. When the user toggles the action, the choice is stored straight away. restore()
 * sets the action from the stored value with signals blocked, so nothing is written back. An event
 * filter maps Shift+F10 on the list to a keyboard context-menu event at the current row.
 */
#include "TextFormatChoice.h"

#include "services/TextFormatSetting.h"

#include <QAbstractItemView>
#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace textquarry {

TextFormatChoice::TextFormatChoice(QAbstractItemView& list)
    : QObject(&list), m_list(list), m_action(new QAction(QStringLiteral("&Linux text"), &list)) {
    m_action->setCheckable(true);
    m_action->setObjectName(QStringLiteral("LinuxText"));
    // With ActionsContextMenu, the list's own actions make up its right-click menu.
    m_list.setContextMenuPolicy(Qt::ActionsContextMenu);
    m_list.addAction(m_action);
    m_list.installEventFilter(this);
    connect(m_action, &QAction::toggled, this, [this](bool chosen) {
        StoreTextFormat(chosen ? TextFormat::Linux : TextFormat::Windows);
        showTip();
    });
    // Until restore() runs, the action is unchecked, so the tip describes the Windows format.
    showTip();
}

TextFormat TextFormatChoice::format() const {
    return m_action->isChecked() ? TextFormat::Linux : TextFormat::Windows;
}

void TextFormatChoice::restore() {
    // Taking the stored value writes nothing back.
    const QSignalBlocker quiet(m_action);
    // Any stored value other than Linux counts as Windows.
    m_action->setChecked(StoredTextFormat() == TextFormat::Linux);
    showTip();
}

void TextFormatChoice::showTip() {
    const QString change = m_action->isChecked() ? QStringLiteral("turn \"Linux text\" off")
                                                 : QStringLiteral("choose \"Linux text\"");
    m_list.setToolTip(
        ReadingTip(format()) +
        QStringLiteral("\nRight-click the list, or press Shift+F10,\nto %1.").arg(change));
}

bool TextFormatChoice::eventFilter(QObject* watched, QEvent* event) {
    // Shift+F10 opens the menu where the Menu key does: at the current row.
    if (watched == &m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only Shift alone matches; Ctrl+Shift+F10 goes on to the list.
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            const QRect row = m_list.visualRect(m_list.currentIndex());
            // With no current row, the menu opens near the viewport's top-left corner.
            const QPoint at = row.isValid() ? row.center() : QPoint(4, 4);
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, at,
                                   m_list.viewport()->mapToGlobal(at));
            // Sent to the viewport, because that is where a scroll area takes its context-menu
            // events.
            QCoreApplication::sendEvent(m_list.viewport(), &menu);
            // Returning true keeps the key press from reaching the list as well.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace textquarry
