#pragma once

#include "ReportList.h"
#include "engine/Extractors.h"

#include <QList>
#include <QStringList>

namespace textquarry {

// A report list held in memory, for the command-line tool and tests: columns,
// rows of cells and check marks, with the same positions and failures as the
// list view.
class MemoryList : public ReportList, public ExtractState::RowSink {
public:
    explicit MemoryList(QStringList headers = {});

    void appendRow(QStringView row) override { appendItem(QStringList{row.toString()}); }
    void appendItem(const QStringList& cells, bool checked = false);
    void setItemChecked(int position, bool checked);
    void setAllChecked(bool checked);
    void clear();

    int columnCount() const override { return int(m_headers.size()); }
    QString columnHeader(int column) const override;
    int itemCount() const override { return int(m_rows.size()); }
    QString cellText(int position, int column) const override;
    bool itemChecked(int position) const override;

private:
    struct Row {
        QStringList cells;
        bool checked = false;
    };
    const Row& row(int position) const;

    QStringList m_headers;
    QList<Row> m_rows;
};

} // namespace textquarry
