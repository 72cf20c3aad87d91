#pragma once

#include "engine/RowStore.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <map>

namespace textquarry {

// The list model behind ListView: the column headers, the rows in a RowStore,
// the few sub-item texts aside, and check marks. Rows are counted from 0 here.
//
// Appended rows are stored at once but announced to the views in batches:
// the first append after an announcement queues one call that announces all
// rows appended until it runs, so a long run of appends shows up at the next
// yield point with one insertion. Any other change announces them first.
//
// A tree view lays out all its rows again after each insertion. So that a
// visible list of millions of rows does not spend its time laying out, the
// announcements keep a distance of a few times the last layout's duration.
class RowModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit RowModel(QObject* parent = nullptr);

    void addColumn(const QString& header);
    int headerCount() const { return static_cast<int>(m_headers.size()); }
    QString header(int column) const { return m_headers.at(column); }

    // Every row, announced or not.
    qsizetype rowTotal() const { return m_store.size(); }
    void appendRow(QStringView text);
    // Announces the rows appended since the last announcement.
    void announceAppends();
    // How long the view took to lay out the rows last time.
    void setLayoutDuration(qint64 nanoseconds) { m_layoutNanoseconds = nanoseconds; }

    QString text(qsizetype row) const { return m_store.text(row); }
    qsizetype textLength(qsizetype row) const { return m_store.length(row); }
    void setText(qsizetype row, const QString& text);
    // Sub-items are counted from 1; one never set reads as "".
    QString subItem(qsizetype row, int subItem) const;
    void setSubItem(qsizetype row, int subItem, const QString& text);
    bool checked(qsizetype row) const { return m_store.checked(row); }
    void setChecked(qsizetype row, bool checked);
    void setAllChecked(bool checked);
    // Rows first to last, with one change announced for them all.
    void setCheckedRange(qsizetype first, qsizetype last, bool checked);
    void removeRowAt(qsizetype row);
    void clearRows();

    bool checkable() const { return m_checkable; }
    void setCheckable(bool on);

    qsizetype reservedTextBytes() const { return m_store.reservedTextBytes(); }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void announceWhenDue();
    void emitCheckChanged(qsizetype first, qsizetype last);

    // Laying out takes at most a fifth of the time while rows come in.
    static constexpr qint64 LayoutShare = 4;

    RowStore m_store;
    QStringList m_headers;
    std::map<qsizetype, QStringList> m_subItems;
    qsizetype m_announced = 0;
    bool m_announceQueued = false;
    QTimer m_announceTimer;
    QElapsedTimer m_sinceAnnouncement;
    qint64 m_layoutNanoseconds = 0;
    bool m_checkable = false;
};

} // namespace textquarry
