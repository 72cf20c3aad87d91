#pragma once

#include "ReportList.h"
#include "RowSink.h"
#include "RowStore.h"

#include <QHash>
#include <QStringList>
#include <map>

namespace textquarry {

// The rows of a report list and everything they hold: column headers, each
// row's text in a compact RowStore, the few sub-item texts aside, and check
// marks. Positions, columns and sub-items are counted from 1; one outside the
// table throws Failure "Index out of bounds". The windows show a RowTable
// through a model; the command-line tool and the results file writer use it
// as it is.
class RowTable : public ReportList, public ExtractState::RowSink {
public:
    explicit RowTable(QStringList headers = {});

    void addColumn(const QString& header);
    int columnCount() const override { return static_cast<int>(m_headers.size()); }
    QString columnHeader(int column) const override;

    int itemCount() const override { return static_cast<int>(m_store.size()); }
    void appendItem(QStringView text) { m_store.append(text); }

    // Rows as a run adds them: each remembers the document it came from and
    // its line there.
    void beginDocument(const QString& path) override;
    void appendRow(QStringView row, qint64 line) override {
        // The empty row after a block belongs to no line of the document.
        m_store.append(row, {row.isEmpty() && line == 0 ? -1 : m_currentSource, line});
    }
    void appendWindows1252Row(QByteArrayView row, qint64 line) override {
        m_store.appendWindows1252(row, {m_currentSource, line});
    }
    // The path of the document an item came from, "" for none; its 1-based
    // line there, 0 for none (the empty row after a block, a row added by
    // hand).
    QString itemSourcePath(int position) const;
    qint64 itemSourceLine(int position) const;
    // A table that never needs where its rows came from keeps 8 bytes a row
    // less.
    void setKeepsOrigins(bool keep) { m_store.setKeepsOrigins(keep); }
    QString itemText(int position) const;
    qsizetype itemLength(int position) const;
    void setItemText(int position, QStringView text);
    QString subItemText(int position, int subItem) const;
    void setSubItemText(int position, int subItem, const QString& text);
    QString cellText(int position, int column) const override;
    // The cell's first characters, at most maxLength of them, without the
    // cost of the whole text.
    QString cellTextPrefix(int position, int column, qsizetype maxLength) const;
    qsizetype cellLength(int position, int column) const override;
    bool cellNeedsUnicode(int position, int column) const override;
    qsizetype appendCellTo(int position, int column, CellTextOut& text) const override;

    bool itemChecked(int position) const override;
    void setItemChecked(int position, bool checked);
    void setAllChecked(bool checked) { m_store.setAllChecked(checked); }
    // Ticks or unticks the items from first to last.
    void setRangeChecked(int first, int last, bool checked);

    void removeItem(int position);
    // Removes the item at position and every one after it; a position just
    // past the last item removes nothing.
    void removeItemsFrom(int position);
    void clear();
    // A table of the same columns without rows.
    RowTable withoutRows() const;

    // Check a position or column and give its index from 0.
    qsizetype rowIndex(int position) const;
    int columnIndex(int column) const;

private:
    friend class test::RowMemory;
    int subItemIndex(int subItem) const;

    QStringList m_headers;
    RowStore m_store;
    std::map<qsizetype, QStringList> m_subItems; // by row index, sub-item 1 first
    QStringList m_sources;                       // the documents rows came from
    QHash<QString, int> m_sourceNumbers;
    int m_currentSource = -1;
};

} // namespace textquarry
