#pragma once

#include "engine/text/TextFormat.h"

#include <QObject>

class QAbstractItemView;
class QAction;

namespace textquarry {

// The "Linux text" entry of a list's context menu: checkable, reached with the
// mouse (right-click) and the keyboard (the Menu key, or Shift+F10 on the
// list). Every change goes to the settings store at once; the list's tooltip
// says how files are read.
class TextFormatChoice : public QObject {
    Q_OBJECT
public:
    explicit TextFormatChoice(QAbstractItemView& list);

    QAction& action() const { return *m_action; }
    TextFormat format() const;
    // Takes the stored choice, as the window loads.
    void restore();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTip();

    QAbstractItemView& m_list;
    QAction* m_action;
};

} // namespace textquarry
