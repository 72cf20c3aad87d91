#pragma once

#include "engine/rows/RowTable.h"
#include "engine/search/Extractors.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>

namespace textquarry {

// The list model over a RowTable it owns: every change to the rows goes
// through here so that the views hear of it; reads go to the table. Items are
// counted from 1 as in the table, model rows from 0.
//
// Appended rows are stored at once but announced to the views in batches:
// the first append after an announcement queues one call that announces all
// rows appended until it runs, so a long run of appends shows up at the next
// yield point with one insertion. Any other change announces them first.
//
// A tree view lays out all its rows again after each insertion. So that a
// visible list of millions of rows does not spend its time laying out, the
// announcements keep a distance of a few times the last layout's duration.
class RowModel : public QAbstractItemModel, public ExtractState::RowSink {
    Q_OBJECT
public:
    explicit RowModel(QObject* parent = nullptr);

    // A text longer than this is shown cut to it, with an ellipsis: the view
    // lays out a row's whole text at every paint, and a row of megabytes
    // would hold the window for seconds, while a thousand characters are
    // wider than any screen. The table keeps the whole text for Copy and
    // saving.
    static constexpr qsizetype ShownLength = 1000;

    const RowTable& table() const { return *m_table; }
    // The rows as they stand now, for work that reads them while the list
    // may change (a save that lets the window's events run): sharing costs
    // nothing, and the list copies its rows the first time it changes
    // meanwhile, or starts afresh when it is cleared.
    std::shared_ptr<const RowTable> snapshot() const { return m_table; }

    void addColumn(const QString& header);
    void appendItem(QStringView text);
    void beginDocument(const QString& path) override { writable().beginDocument(path); }
    void appendRow(QStringView row, qint64 line) override;
    void appendWindows1252Row(QByteArrayView row, qint64 line) override;
    void setItemText(int position, const QString& text);
    void setSubItemText(int position, int subItem, const QString& text);
    void setItemChecked(int position, bool checked);
    void setAllChecked(bool checked);
    void setRangeChecked(int first, int last, bool checked);
    void removeItem(int position);
    void clearItems();

    bool checkable() const { return m_checkable; }
    void setCheckable(bool on);

    // Announces the rows appended since the last announcement.
    void announceAppends();
    // How long the view took to lay out the rows last time.
    void setLayoutDuration(qint64 nanoseconds) { m_layoutNanoseconds = nanoseconds; }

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
    RowTable& writable();
    void announceWhenDue();
    void queueAnnouncement();
    void emitChanged(int firstPosition, int lastPosition, int column, int role);
    QString shownText(int position, int column) const;

    // Laying out takes at most a fifth of the time while rows come in.
    static constexpr qint64 LayoutShare = 4;

    std::shared_ptr<RowTable> m_table;
    int m_announced = 0;
    bool m_announceQueued = false;
    QTimer m_announceTimer;
    QElapsedTimer m_sinceAnnouncement;
    qint64 m_layoutNanoseconds = 0;
    bool m_checkable = false;
};

} // namespace textquarry
