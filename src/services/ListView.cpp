#include "ListView.h"

#include "MainHelpers.h"
#include "PointerShape.h"
#include "engine/system/Failure.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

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

void ListView::setColumnWidthTwips(int column, int twips) {
    setColumnWidth(table().columnIndex(column), Main::TwipsToPixels(twips));
}

int ListView::columnWidthTwips(int column) const {
    return Main::PixelsToTwips(columnWidth(table().columnIndex(column)));
}

void ListView::removeItem(int position) {
    table().rowIndex(position); // fails for a bad position before anything changes
    const bool wasSelected = selectedItem() == position;
    m_model->removeItem(position);
    // The view would select the row that takes the removed one's place; the
    // list leaves none selected instead, so that a second Delete does not
    // remove a row the user never chose.
    if (wasSelected)
        selectionModel()->clearSelection();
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
        m_model->setRangeChecked(range.top() + 1, range.bottom() + 1, checked);
}

void ListView::keyPressEvent(QKeyEvent* event) {
    if (checkBoxes() && event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier &&
        selectionModel()->hasSelection()) {
        // The current row decides: an unticked one ticks them all, a ticked
        // one unticks them all.
        const QModelIndex current = currentIndex();
        const bool tick = !current.isValid() || !table().itemChecked(current.row() + 1);
        setSelectedChecked(tick);
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

// Over a row the tip tells the row's own (where it came from), then the
// list's; so the list's tip shows over the rows too, not only over the header
// and the empty space below them.
bool ListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip && !toolTip().isEmpty()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString rowTip = indexAt(help->pos()).data(Qt::ToolTipRole).toString();
        QToolTip::showText(
            help->globalPos(),
            rowTip.isEmpty() ? toolTip() : rowTip + QStringLiteral("\n\n") + toolTip(), viewport());
        return true;
    }
    return QTreeView::viewportEvent(event);
}

bool ListView::checkBoxes() const {
    return m_model->checkable();
}

int ListView::selectedItem() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? 0 : rows.first().row() + 1;
}

void ListView::selectItem(int position) {
    const qsizetype row = table().rowIndex(position);
    m_model->announceAppends();
    const QModelIndex item = m_model->index(static_cast<int>(row), 0);
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
}

int ListView::hitTest(const QPoint& point) const {
    const QModelIndex item = indexAt(point);
    return item.isValid() ? item.row() + 1 : 0;
}

void ListView::scrollIntoView(int position) {
    const qsizetype row = table().rowIndex(position);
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

} // namespace textquarry
