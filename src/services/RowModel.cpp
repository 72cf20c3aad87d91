#include "RowModel.h"

#include <QMetaObject>

namespace textquarry {

RowModel::RowModel(QObject* parent) : QAbstractItemModel(parent) {
    m_announceTimer.setSingleShot(true);
    connect(&m_announceTimer, &QTimer::timeout, this, &RowModel::announceAppends);
}

void RowModel::addColumn(const QString& header) {
    const int column = headerCount();
    beginInsertColumns({}, column, column);
    m_headers.append(header);
    endInsertColumns();
}

void RowModel::appendRow(QStringView text) {
    m_store.append(text);
    if (!m_announceQueued) {
        m_announceQueued = true;
        QMetaObject::invokeMethod(this, &RowModel::announceWhenDue, Qt::QueuedConnection);
    }
}

void RowModel::announceWhenDue() {
    if (!m_announceQueued)
        return; // another change announced the rows meanwhile
    const qint64 distance = LayoutShare * m_layoutNanoseconds;
    const qint64 waited =
        m_sinceAnnouncement.isValid() ? m_sinceAnnouncement.nsecsElapsed() : distance;
    if (waited >= distance) {
        announceAppends();
        return;
    }
    constexpr qint64 NanosecondsPerMillisecond = 1'000'000;
    m_announceTimer.start(static_cast<int>((distance - waited + NanosecondsPerMillisecond - 1) /
                                           NanosecondsPerMillisecond));
}

void RowModel::announceAppends() {
    m_announceTimer.stop();
    m_announceQueued = false;
    const qsizetype total = m_store.size();
    if (m_announced == total)
        return;
    beginInsertRows({}, static_cast<int>(m_announced), static_cast<int>(total - 1));
    m_announced = total;
    endInsertRows();
    m_sinceAnnouncement.start();
}

void RowModel::setText(qsizetype row, const QString& text) {
    announceAppends();
    m_store.setText(row, text);
    const QModelIndex changed = index(static_cast<int>(row), 0);
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
}

QString RowModel::subItem(qsizetype row, int subItem) const {
    const auto found = m_subItems.find(row);
    if (found == m_subItems.end())
        return {};
    return found->second.value(subItem - 1);
}

void RowModel::setSubItem(qsizetype row, int subItem, const QString& text) {
    announceAppends();
    QStringList& texts = m_subItems[row];
    while (texts.size() < subItem)
        texts.append(QString());
    texts[subItem - 1] = text;
    const QModelIndex changed = index(static_cast<int>(row), subItem);
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
}

void RowModel::setChecked(qsizetype row, bool checked) {
    announceAppends();
    m_store.setChecked(row, checked);
    emitCheckChanged(row, row);
}

void RowModel::setAllChecked(bool checked) {
    announceAppends();
    m_store.setAllChecked(checked);
    if (m_store.size() > 0)
        emitCheckChanged(0, m_store.size() - 1);
}

void RowModel::setCheckedRange(qsizetype first, qsizetype last, bool checked) {
    announceAppends();
    for (qsizetype row = first; row <= last; ++row)
        m_store.setChecked(row, checked);
    if (first <= last)
        emitCheckChanged(first, last);
}

void RowModel::removeRowAt(qsizetype row) {
    announceAppends();
    beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
    m_store.remove(row);
    m_announced = m_store.size();
    // The sub-items of the later rows move up with their rows.
    m_subItems.erase(row);
    for (auto later = m_subItems.upper_bound(row); later != m_subItems.end();) {
        auto node = m_subItems.extract(later++);
        --node.key();
        m_subItems.insert(std::move(node));
    }
    endRemoveRows();
}

void RowModel::clearRows() {
    beginResetModel();
    m_store.clear();
    m_subItems.clear();
    m_announced = 0;
    endResetModel();
}

void RowModel::setCheckable(bool on) {
    if (m_checkable == on)
        return;
    m_checkable = on;
    if (m_announced > 0)
        emitCheckChanged(0, m_announced - 1);
}

void RowModel::emitCheckChanged(qsizetype first, qsizetype last) {
    Q_EMIT dataChanged(index(static_cast<int>(first), 0), index(static_cast<int>(last), 0),
                       {Qt::CheckStateRole});
}

QModelIndex RowModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || row >= m_announced || column < 0 || column >= headerCount())
        return {};
    return createIndex(row, column);
}

QModelIndex RowModel::parent(const QModelIndex&) const {
    return {};
}

int RowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_announced);
}

int RowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : headerCount();
}

QVariant RowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return column == 0 ? text(index.row()) : subItem(index.row(), column);
    case Qt::CheckStateRole:
        if (m_checkable && column == 0)
            return checked(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool RowModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || !m_checkable || index.column() != 0)
        return false;
    setChecked(index.row(), value.toInt() == Qt::Checked);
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
        section < headerCount())
        return m_headers.at(section);
    return {};
}

} // namespace textquarry
