#pragma once

#include "engine/text/TextFormat.h"

#include <QObject>
#include <QString>
#include <functional>

namespace textquarry {

// The text format the user chose, kept in the settings store under a key of
// its own; Windows text when the key is absent or holds anything else.
TextFormat StoredTextFormat();
void StoreTextFormat(TextFormat format);

// How files are read, or results saved, in a format: one line for tooltips.
QString ReadingTip(TextFormat format);
QString SavingTip(TextFormat format);

// Runs refresh just before the widget it watches shows its tooltip, so that
// the tip tells the state of the moment.
class ToolTipRefresh : public QObject {
public:
    ToolTipRefresh(QObject* parent, std::function<void()> refresh)
        : QObject(parent), m_refresh(std::move(refresh)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_refresh;
};

} // namespace textquarry
