/*
 * Implements the list model that keeps its rows in a shared RowTable and tells the views of every
 * change. Appends go into the table at once and queue one call: announceWhenDue either announces
 * all unannounced rows in one insertion or arms a single-shot timer, so that announcements stay
 * LayoutShare times the last layout's duration apart. Edits to existing rows and removals call
 * announceAppends first, so views only ever hear of rows they already know. Writes go through
 * writable(), which copies the table while a snapshot shares it. Table positions count from 1,
 * model rows and columns from 0; emitChanged, data and headerData convert between them.
 */
#include "RowModel.h"

#include <QDir>
#include <QMetaObject>

namespace textquarry {

RowModel::RowModel(QObject* parent)
    : QAbstractItemModel(parent), m_table(std::make_shared<RowTable>()) {
    // Single-shot, because announceWhenDue starts each wait afresh for just the time still
    // missing, and announceAppends stops it.
    m_announceTimer.setSingleShot(true);
    connect(&m_announceTimer, &QTimer::timeout, this, &RowModel::announceAppends);
}

RowTable& RowModel::writable() {
    // Rows a snapshot shares are copied before they change, so that the
    // snapshot keeps them as they stood.
    if (m_table.use_count() > 1)
        m_table = std::make_shared<RowTable>(*m_table);
    return *m_table;
}

void RowModel::addColumn(const QString& header) {
    // The new column goes after the existing ones; the begin/end pair surrounds the table change
    // as Qt requires.
    const int column = m_table->columnCount();
    beginInsertColumns({}, column, column);
    writable().addColumn(header);
    endInsertColumns();
}

void RowModel::appendItem(QStringView text) {
    writable().appendItem(text);
    queueAnnouncement();
}

void RowModel::appendRow(QStringView row, qint64 line) {
    writable().appendRow(row, line);
    queueAnnouncement();
}

void RowModel::appendWindows1252Row(QByteArrayView row, qint64 line) {
    writable().appendWindows1252Row(row, line);
    queueAnnouncement();
}

void RowModel::queueAnnouncement() {
    // The flag keeps at most one call pending, however many appends arrive before the event loop
    // runs it.
    if (!m_announceQueued) {
        m_announceQueued = true;
        QMetaObject::invokeMethod(this, &RowModel::announceWhenDue, Qt::QueuedConnection);
    }
}

void RowModel::announceWhenDue() {
    if (!m_announceQueued)
        return; // another change announced the rows meanwhile
    // Example: with LayoutShare 4 and a last layout of 50 ms, distance is 200 ms; if 120 ms passed
    // since the last announcement, the timer waits 80 ms. Before any announcement the clock is
    // invalid, so waited equals distance and the rows are announced at once; with no layout
    // duration set, distance is 0 and every call announces at once.
    const qint64 distance = LayoutShare * m_layoutNanoseconds;
    const qint64 waited =
        m_sinceAnnouncement.isValid() ? m_sinceAnnouncement.nsecsElapsed() : distance;
    if (waited >= distance) {
        announceAppends();
        return;
    }
    constexpr qint64 NanosecondsPerMillisecond = 1'000'000;
    // Rounds up, so 80.2 ms left becomes 81 ms and the timer never fires before the distance is
    // reached.
    m_announceTimer.start(static_cast<int>((distance - waited + NanosecondsPerMillisecond - 1) /
                                           NanosecondsPerMillisecond));
}

void RowModel::announceAppends() {
    m_announceTimer.stop();
    // Clearing the flag makes a still-queued announceWhenDue return without work.
    m_announceQueued = false;
    const int total = m_table->itemCount();
    // Nothing new to insert; the clock keeps running from the last real announcement.
    if (m_announced == total)
        return;
    beginInsertRows({}, m_announced, total - 1);
    m_announced = total;
    endInsertRows();
    m_sinceAnnouncement.start();
}

void RowModel::setItemText(int position, const QString& text) {
    // Announced first so the position is a row the views know; index() gives an invalid index for
    // unannounced rows, and the dataChanged signal would be lost.
    announceAppends();
    writable().setItemText(position, text);
    emitChanged(position, position, 0, Qt::DisplayRole);
}

void RowModel::setSubItemText(int position, int subItem, const QString& text) {
    announceAppends();
    writable().setSubItemText(position, subItem, text);
    emitChanged(position, position, subItem, Qt::DisplayRole);
}

void RowModel::setItemChecked(int position, bool checked) {
    announceAppends();
    writable().setItemChecked(position, checked);
    emitChanged(position, position, 0, Qt::CheckStateRole);
}

void RowModel::setAllChecked(bool checked) {
    announceAppends();
    writable().setAllChecked(checked);
    if (m_table->itemCount() > 0)
        emitChanged(1, m_table->itemCount(), 0, Qt::CheckStateRole);
}

void RowModel::setRangeChecked(int first, int last, bool checked) {
    announceAppends();
    writable().setRangeChecked(first, last, checked);
    if (first <= last)
        emitChanged(first, last, 0, Qt::CheckStateRole);
}

void RowModel::removeItem(int position) {
    // The model row is taken from the table before the item is gone.
    const qsizetype row = m_table->rowIndex(position);
    announceAppends();
    beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
    writable().removeItem(position);
    // announceAppends ran just before, so every row left in the table is one the views know.
    m_announced = m_table->itemCount();
    endRemoveRows();
}

void RowModel::clearItems() {
    beginResetModel();
    if (m_table.use_count() > 1)
        // A snapshot keeps the rows; the list starts afresh.
        m_table = std::make_shared<RowTable>(m_table->withoutRows());
    else
        m_table->clear();
    m_announced = 0;
    endResetModel();
}

void RowModel::setCheckable(bool on) {
    if (m_checkable == on)
        return;
    m_checkable = on;
    // Only rows the views know are refreshed; their first-column check boxes appear or vanish.
    if (m_announced > 0)
        emitChanged(1, m_announced, 0, Qt::CheckStateRole);
}

void RowModel::emitChanged(int firstPosition, int lastPosition, int column, int role) {
    // Position 1 becomes model row 0.
    Q_EMIT dataChanged(index(firstPosition - 1, column), index(lastPosition - 1, column), {role});
}

QModelIndex RowModel::index(int row, int column, const QModelIndex& parent) const {
    // Rows past m_announced are stored but not yet announced, so they get no index.
    if (parent.isValid() || row < 0 || row >= m_announced || column < 0 ||
        column >= m_table->columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex RowModel::parent(const QModelIndex&) const {
    return {};
}

int RowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_announced;
}

int RowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_table->columnCount();
}

QVariant RowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // Model row 0, column 0 is table position 1, column 1.
    const int position = index.row() + 1;
    const int column = index.column() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return shownText(position, column);
    case Qt::ToolTipRole: {
        // A row from a run tells where it came from; others show their text
        // as the list does.
        const QString source = m_table->itemSourcePath(position);
        if (source.isEmpty())
            return shownText(position, column);
        const qint64 line = m_table->itemSourceLine(position);
        return line > 0
                   ? QStringLiteral("%1, line %2").arg(QDir::toNativeSeparators(source)).arg(line)
                   : QDir::toNativeSeparators(source);
    }
    case Qt::CheckStateRole:
        // The check box lives in the first column only.
        if (m_checkable && column == 1)
            return m_table->itemChecked(position) ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

QString RowModel::shownText(int position, int column) const {
    // Example: a 1500-character cell shows its first 1000 characters, or 999 when the 1000th is a
    // high surrogate, followed by an ellipsis.
    if (m_table->cellLength(position, column) <= ShownLength)
        return m_table->cellText(position, column);
    QString shown = m_table->cellTextPrefix(position, column, ShownLength);
    // The cut never leaves half a surrogate pair.
    if (shown.back().isHighSurrogate())
        shown.chop(1);
    shown.append(QChar(0x2026));
    return shown;
}

bool RowModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || !m_checkable || index.column() != 0)
        return false;
    // Any value other than Qt::Checked unchecks; going through setItemChecked announces pending
    // appends and emits dataChanged.
    setItemChecked(index.row() + 1, value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags RowModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Rows never have children, which also spares the tree view a lookup
    // per row whenever it lays the rows out.
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_checkable && index.column() == 0)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant RowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_table->columnCount())
        return m_table->columnHeader(section + 1);
    return {};
}

} // namespace textquarry
