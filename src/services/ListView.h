#pragma once

#include "RowModel.h"

#include <QCursor>
#include <QTreeView>
#include <memory>

namespace textquarry {

// The report-style list both windows use: a view over a RowModel, which owns
// the rows (one or more columns, items counted from 1, check marks). The
// list's own operations forward to the model, so a window reads and changes
// its rows the way it always has; the run and the results file writer go to
// the model and its table directly. A position, column or sub-item outside the
// list throws Failure "Index out of bounds".
//
// Reads (count, texts, check marks) see appended rows at once; the view shows
// them at the next yield, or sooner when an operation on the view (select,
// scroll, flushAppends) or a change of the rows needs them shown. A shown list
// of many rows spaces these batches by a few times its layout time, so it may
// be a later yield.
class ListView : public QTreeView {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    // The rows: the model the view shows, and the table it keeps them in.
    RowModel& rows() { return *m_model; }
    const RowTable& table() const { return m_model->table(); }
    std::shared_ptr<const RowTable> snapshot() const { return m_model->snapshot(); }

    // Columns.
    void addColumn(const QString& header) { m_model->addColumn(header); }
    void setColumnWidthTwips(int column, int twips);
    int columnWidthTwips(int column) const;
    int columnCount() const { return table().columnCount(); }
    QString columnHeader(int column) const { return table().columnHeader(column); }

    // Items.
    int itemCount() const { return table().itemCount(); }
    void appendItem(QStringView text) { m_model->appendItem(text); }
    QString itemText(int position) const { return table().itemText(position); }
    void setItemText(int position, const QString& text) { m_model->setItemText(position, text); }
    QString subItemText(int position, int subItem) const {
        return table().subItemText(position, subItem);
    }
    void setSubItemText(int position, int subItem, const QString& text) {
        m_model->setSubItemText(position, subItem, text);
    }
    bool itemChecked(int position) const { return table().itemChecked(position); }
    void setItemChecked(int position, bool checked) { m_model->setItemChecked(position, checked); }
    void setAllChecked(bool checked) { m_model->setAllChecked(checked); }
    void removeItem(int position);
    void clearItems() { m_model->clearItems(); }

    // Check boxes before each row (off by default). With them, several rows
    // can be selected (Ctrl+A selects all) and Space ticks or unticks every
    // selected row at once.
    void setCheckBoxes(bool on);
    // Ticks (or unticks) the selected rows.
    void setSelectedChecked(bool checked);
    bool checkBoxes() const;

    // Selection: the selected item's position, 0 for none. Only shown rows
    // can be selected.
    int selectedItem() const;
    void selectItem(int position);
    // The shown item under a point in the coordinates of the rows' area (the
    // viewport, where the list's mouse and drop events happen), 0 for none.
    int hitTest(const QPoint& point) const;
    void scrollIntoView(int position);

    // The list's own pointer value (Pointer::...) and custom image.
    int mousePointer() const { return m_mousePointer; }
    void setMousePointer(int value);
    void setPointerImage(const QCursor& cursor);

    // Shows appended rows now instead of at the next yield.
    void flushAppends() { m_model->announceAppends(); }

    void doItemsLayout() override;
    void keyPressEvent(QKeyEvent* event) override;

protected:
    bool viewportEvent(QEvent* event) override;

private:
    void showPointer();

    std::unique_ptr<RowModel> m_model;
    int m_mousePointer = 0;
    QCursor m_pointerImage;
    bool m_hasPointerImage = false;
};

} // namespace textquarry
