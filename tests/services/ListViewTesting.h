/*
 * Helpers that read a ListView's items back as text, either by its 1-based item positions or by
 * the rows its model exposes, and that fill it from a string list in order.
 */
#pragma once

#include "services/ListView.h"

#include <QAbstractItemModel>
#include <QStringList>

namespace textquarry::test {

// Every item's text, shown or not.
inline QStringList allTexts(const ListView& list) {
    QStringList texts;
    // Item positions run from 1 to itemCount(), not from 0.
    for (int position = 1; position <= list.itemCount(); ++position)
        texts << list.itemText(position);
    return texts;
}

// The texts the view shows.
inline QStringList shownTexts(const ListView& list) {
    QStringList texts;
    const QAbstractItemModel* model = list.model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data().toString();
    return texts;
}

inline void fill(ListView& list, const QStringList& texts) {
    for (const QString& text : texts)
        list.appendItem(text);
}

} // namespace textquarry::test
