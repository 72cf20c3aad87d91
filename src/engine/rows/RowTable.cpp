/*
 * Implements a report list whose item texts live in a RowStore while sub-item texts sit in a map
 * keyed by 0-based row index, and whose source paths are numbered as documents begin. Each public
 * call turns its 1-based position, column or sub-item into an index through rowIndex, columnIndex
 * or subItemIndex, which throw on anything outside the table. Column 1 reads from the store, and
 * column n reads sub-item n-1.
 */
#include "RowTable.h"

#include "engine/system/Failure.h"

#include <algorithm>

namespace textquarry {

RowTable::RowTable(QStringList headers) : m_headers(std::move(headers)) {}

void RowTable::addColumn(const QString& header) {
    m_headers.append(header);
}

QString RowTable::columnHeader(int column) const {
    return m_headers.at(columnIndex(column));
}

// A path seen before gets its earlier number back, so rows from a repeated document share one
// source; m_currentSource tags every row appended until the next call.
void RowTable::beginDocument(const QString& path) {
    const auto known = m_sourceNumbers.constFind(path);
    if (known != m_sourceNumbers.constEnd()) {
        m_currentSource = *known;
        return;
    }
    m_currentSource = int(m_sources.size());
    m_sources.append(path);
    m_sourceNumbers.insert(path, m_currentSource);
}

QString RowTable::itemSourcePath(int position) const {
    // A store that keeps no origins returns the default origin, source -1, so the path reads as
    // "".
    const int source = m_store.origin(rowIndex(position)).source;
    return source < 0 ? QString() : m_sources.value(source);
}

qint64 RowTable::itemSourceLine(int position) const {
    return m_store.origin(rowIndex(position)).line;
}

QString RowTable::itemText(int position) const {
    return m_store.text(rowIndex(position));
}

qsizetype RowTable::itemLength(int position) const {
    return m_store.length(rowIndex(position));
}

void RowTable::setItemText(int position, QStringView text) {
    m_store.setText(rowIndex(position), text);
}

QString RowTable::subItemText(int position, int subItem) const {
    const qsizetype row = rowIndex(position);
    const int index = subItemIndex(subItem);
    // Sub-item 1 is kept at list index 0, hence index - 1; value() gives "" for a list too short
    // to hold it.
    const auto found = m_subItems.find(row);
    // A sub-item never set reads as "".
    return found == m_subItems.end() ? QString() : found->second.value(index - 1);
}

void RowTable::setSubItemText(int position, int subItem, const QString& text) {
    const qsizetype row = rowIndex(position);
    const int index = subItemIndex(subItem);
    QStringList& texts = m_subItems[row];
    // Missing sub-items are padded with empty strings: setting sub-item 3 on a row with none gives
    // the list "", "", text.
    while (texts.size() < index)
        texts.append(QString());
    texts[index - 1] = text;
}

QString RowTable::cellText(int position, int column) const {
    return columnIndex(column) == 0 ? itemText(position) : subItemText(position, column - 1);
}

QString RowTable::cellTextPrefix(int position, int column, qsizetype maxLength) const {
    if (columnIndex(column) != 0)
        return subItemText(position, column - 1).left(std::max<qsizetype>(maxLength, 0));
    return m_store.textPrefix(rowIndex(position), maxLength);
}

qsizetype RowTable::cellLength(int position, int column) const {
    return columnIndex(column) == 0 ? itemLength(position)
                                    : subItemText(position, column - 1).size();
}

bool RowTable::cellNeedsUnicode(int position, int column) const {
    // Only the item column is answered from the store's flag; sub-item columns use ReportList's
    // own test.
    if (columnIndex(column) != 0)
        return ReportList::cellNeedsUnicode(position, column);
    return m_store.needsUnicode(rowIndex(position));
}

qsizetype RowTable::appendCellTo(int position, int column, CellTextOut& text) const {
    if (columnIndex(column) != 0)
        return ReportList::appendCellTo(position, column, text);
    // The row's text goes from the store to the file without a copy of its own.
    const RowStore::StoredText kept = m_store.stored(rowIndex(position));
    if (!kept.wide)
        return text.appendWindows1252(QByteArrayView(kept.data, kept.length));
    return text.append(QStringView(reinterpret_cast<const char16_t*>(kept.data), kept.length));
}

bool RowTable::itemChecked(int position) const {
    return m_store.checked(rowIndex(position));
}

void RowTable::setItemChecked(int position, bool checked) {
    m_store.setChecked(rowIndex(position), checked);
}

void RowTable::setRangeChecked(int first, int last, bool checked) {
    if (first > last)
        return;
    // Both ends are checked before any row changes, so an out-of-range last throws without ticking
    // anything.
    const qsizetype from = rowIndex(first);
    const qsizetype to = rowIndex(last);
    for (qsizetype row = from; row <= to; ++row)
        m_store.setChecked(row, checked);
}

void RowTable::removeItem(int position) {
    const qsizetype row = rowIndex(position);
    m_store.remove(row);
    // The sub-items of the later rows move up with their rows.
    m_subItems.erase(row);
    // Keys are taken in ascending order, so each one moved down by one lands on the slot just
    // emptied: after removing row 2, key 3 becomes 2, then 4 becomes 3.
    for (auto later = m_subItems.upper_bound(row); later != m_subItems.end();) {
        auto node = m_subItems.extract(later++);
        --node.key();
        m_subItems.insert(std::move(node));
    }
}

void RowTable::removeItemsFrom(int position) {
    // Only this one position past the end is let through; any other outside the table throws in
    // rowIndex.
    if (position == itemCount() + 1)
        return;
    const qsizetype row = rowIndex(position);
    m_store.truncate(row);
    // truncate keeps rows before row, so sub-items at row and after go with them.
    m_subItems.erase(m_subItems.lower_bound(row), m_subItems.end());
}

RowTable RowTable::withoutRows() const {
    // Only the headers and the origins setting carry over; the source list starts empty.
    RowTable empty(m_headers);
    empty.setKeepsOrigins(m_store.keepsOrigins());
    return empty;
}

void RowTable::clear() {
    m_store.clear();
    m_subItems.clear();
    // Source numbers restart from 0, and rows appended before the next beginDocument get source
    // -1.
    m_sources.clear();
    m_sourceNumbers.clear();
    m_currentSource = -1;
}

qsizetype RowTable::rowIndex(int position) const {
    if (position < 1 || position > m_store.size())
        throwFailure(FailureText::IndexOutOfBounds);
    return position - 1;
}

int RowTable::columnIndex(int column) const {
    if (column < 1 || column > m_headers.size())
        throwFailure(FailureText::IndexOutOfBounds);
    return column - 1;
}

int RowTable::subItemIndex(int subItem) const {
    // There is one sub-item per column after the first, so the valid range is 1 to columnCount -
    // 1; the number is returned as it is, not from 0.
    if (subItem < 1 || subItem >= m_headers.size())
        throwFailure(FailureText::IndexOutOfBounds);
    return subItem;
}

} // namespace textquarry
