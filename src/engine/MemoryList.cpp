/*
 * Keeps report rows in memory with 1-based item positions and columns. Each accessor checks its
 * position through row() or against the header count, and throws an IndexOutOfBounds failure when
 * it is out of range.
 */
#include "MemoryList.h"

#include "engine/Failure.h"

namespace textquarry {

MemoryList::MemoryList(QStringList headers) : m_headers(std::move(headers)) {}

void MemoryList::appendItem(const QStringList& cells, bool checked) {
    m_rows.append(Row{cells, checked});
}

void MemoryList::setItemChecked(int position, bool checked) {
    // Called only for its range check, which throws before the index below is used.
    row(position); // validates
    m_rows[position - 1].checked = checked;
}

void MemoryList::setAllChecked(bool checked) {
    for (Row& r : m_rows)
        r.checked = checked;
}

void MemoryList::clear() {
    m_rows.clear();
}

QString MemoryList::columnHeader(int column) const {
    if (column < 1 || column > m_headers.size())
        throwFailure(FailureText::IndexOutOfBounds);
    return m_headers.at(column - 1);
}

QString MemoryList::cellText(int position, int column) const {
    const Row& r = row(position);
    // Columns are bounded by the headers, not by the row's own cells.
    if (column < 1 || column > m_headers.size())
        throwFailure(FailureText::IndexOutOfBounds);
    // Cells a row does not have read as empty, as sub-items never set do.
    return column <= r.cells.size() ? r.cells.at(column - 1) : QString();
}

bool MemoryList::itemChecked(int position) const {
    return row(position).checked;
}

const MemoryList::Row& MemoryList::row(int position) const {
    if (position < 1 || position > m_rows.size())
        throwFailure(FailureText::IndexOutOfBounds);
    return m_rows.at(position - 1);
}

} // namespace textquarry
