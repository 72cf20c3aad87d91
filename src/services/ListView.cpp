#include "ListView.h"

#include "MainHelpers.h"
#include "PointerShape.h"
#include "RowModel.h"
#include "engine/Failure.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>

namespace textquarry {

ListView::ListView(QWidget* parent) : QTreeView(parent), m_model(std::make_unique<RowModel>()) {
    setModel(m_model.get());
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Columns keep the widths they are given.
    header()->setStretchLastSection(false);
}

ListView::~ListView() {
    // The view lets go of the model before the model goes.
    setModel(nullptr);
}

void ListView::addColumn(const QString& header) {
    m_model->addColumn(header);
}

void ListView::setColumnWidthTwips(int column, int twips) {
    setColumnWidth(columnIndex(column), Main::TwipsToPixels(twips));
}

int ListView::columnWidthTwips(int column) const {
    return Main::PixelsToTwips(columnWidth(columnIndex(column)));
}

int ListView::columnCount() const {
    return m_model->headerCount();
}

QString ListView::columnHeader(int column) const {
    return m_model->header(columnIndex(column));
}

int ListView::itemCount() const {
    return static_cast<int>(m_model->rowTotal());
}

void ListView::appendItem(QStringView text) {
    m_model->appendRow(text);
}

QString ListView::itemText(int position) const {
    return m_model->text(rowIndex(position));
}

void ListView::setItemText(int position, const QString& text) {
    m_model->setText(rowIndex(position), text);
}

QString ListView::subItemText(int position, int subItem) const {
    const qsizetype row = rowIndex(position);
    return m_model->subItem(row, subItemIndex(subItem));
}

void ListView::setSubItemText(int position, int subItem, const QString& text) {
    const qsizetype row = rowIndex(position);
    m_model->setSubItem(row, subItemIndex(subItem), text);
}

QString ListView::cellText(int position, int column) const {
    const qsizetype row = rowIndex(position);
    const int index = columnIndex(column);
    return index == 0 ? m_model->text(row) : m_model->subItem(row, index);
}

qsizetype ListView::cellLength(int position, int column) const {
    const qsizetype row = rowIndex(position);
    const int index = columnIndex(column);
    return index == 0 ? m_model->textLength(row) : m_model->subItem(row, index).size();
}

bool ListView::itemChecked(int position) const {
    return m_model->checked(rowIndex(position));
}

void ListView::setItemChecked(int position, bool checked) {
    m_model->setChecked(rowIndex(position), checked);
}

void ListView::setAllChecked(bool checked) {
    m_model->setAllChecked(checked);
}

void ListView::removeItem(int position) {
    const qsizetype row = rowIndex(position);
    const bool wasSelected = selectedItem() == position;
    m_model->removeRowAt(row);
    // The view would select the row that takes the removed one's place; the
    // list leaves none selected instead, so that a second Delete does not
    // remove a row the user never chose.
    if (wasSelected)
        selectionModel()->clearSelection();
}

void ListView::clearItems() {
    m_model->clearRows();
}

void ListView::setCheckBoxes(bool on) {
    m_model->setCheckable(on);
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                        : QAbstractItemView::SingleSelection);
}

void ListView::setSelectedChecked(bool checked) {
    flushAppends();
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange& range : selection)
        m_model->setCheckedRange(range.top(), range.bottom(), checked);
}

void ListView::keyPressEvent(QKeyEvent* event) {
    if (checkBoxes() && event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier &&
        selectionModel()->hasSelection()) {
        // The current row decides: an unticked one ticks them all, a ticked
        // one unticks them all.
        const QModelIndex current = currentIndex();
        const bool tick = !current.isValid() || !m_model->checked(current.row());
        setSelectedChecked(tick);
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

bool ListView::checkBoxes() const {
    return m_model->checkable();
}

int ListView::selectedItem() const {
    m_model->announceAppends();
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? 0 : rows.first().row() + 1;
}

void ListView::selectItem(int position) {
    const qsizetype row = rowIndex(position);
    m_model->announceAppends();
    const QModelIndex item = m_model->index(static_cast<int>(row), 0);
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
}

int ListView::hitTest(const QPoint& point) const {
    m_model->announceAppends();
    const QModelIndex item = indexAt(point);
    return item.isValid() ? item.row() + 1 : 0;
}

void ListView::scrollIntoView(int position) {
    const qsizetype row = rowIndex(position);
    m_model->announceAppends();
    scrollTo(m_model->index(static_cast<int>(row), 0), QAbstractItemView::EnsureVisible);
}

void ListView::setMousePointer(int value) {
    m_mousePointer = value;
    showPointer();
}

void ListView::setPointerImage(const QCursor& cursor) {
    m_pointerImage = cursor;
    m_hasPointerImage = true;
    showPointer();
}

void ListView::flushAppends() {
    m_model->announceAppends();
}

qsizetype ListView::reservedTextBytes() const {
    return m_model->reservedTextBytes();
}

void ListView::doItemsLayout() {
    // The model spaces its announcements of appended rows by this duration.
    QElapsedTimer timer;
    timer.start();
    QTreeView::doItemsLayout();
    m_model->setLayoutDuration(timer.nsecsElapsed());
}

void ListView::showPointer() {
    switch (m_mousePointer) {
    case Pointer::Arrow:
        setCursor(Qt::ArrowCursor);
        break;
    case Pointer::Busy:
        setCursor(Qt::WaitCursor);
        break;
    case Pointer::Custom:
        setCursor(m_hasPointerImage ? m_pointerImage : QCursor(Qt::ClosedHandCursor));
        break;
    default:
        unsetCursor();
        break;
    }
}

qsizetype ListView::rowIndex(int position) const {
    if (position < 1 || position > m_model->rowTotal())
        throwFailure(FailureText::IndexOutOfBounds);
    return position - 1;
}

int ListView::columnIndex(int column) const {
    if (column < 1 || column > m_model->headerCount())
        throwFailure(FailureText::IndexOutOfBounds);
    return column - 1;
}

int ListView::subItemIndex(int subItem) const {
    if (subItem < 1 || subItem >= m_model->headerCount())
        throwFailure(FailureText::IndexOutOfBounds);
    return subItem;
}

} // namespace textquarry
