#pragma once

#include "engine/Extractors.h"
#include "engine/ReportList.h"

#include <QCursor>
#include <QTreeView>
#include <memory>

namespace textquarry {

class RowModel;

// The report-style list both windows use: one or more columns, items counted
// from 1, optional check boxes. Rows are stored compactly and appends are
// shown at the next yield, so it holds millions of rows. A position, column or
// sub-item outside the list throws Failure "Index out of bounds".
//
// Reads (count, texts, check marks) see appended rows at once; the view shows
// them at the next yield, or sooner when an operation on the view (select,
// hit test, scroll) or a change of the rows needs them shown. A shown list of
// many rows spaces these batches by a few times its layout time, so it may be
// a later yield.
class ListView : public QTreeView, public ReportList, public ExtractState::RowSink {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    // Columns.
    void addColumn(const QString& header);
    void setColumnWidthTwips(int column, int twips);
    int columnWidthTwips(int column) const;
    int columnCount() const override;
    QString columnHeader(int column) const override;

    // Items.
    int itemCount() const override;
    void appendItem(QStringView text);
    void appendRow(QStringView row) override { appendItem(row); }
    QString itemText(int position) const;
    void setItemText(int position, const QString& text);
    QString subItemText(int position, int subItem) const;
    void setSubItemText(int position, int subItem, const QString& text);
    QString cellText(int position, int column) const override;
    qsizetype cellLength(int position, int column) const override;
    bool itemChecked(int position) const override;
    void setItemChecked(int position, bool checked);
    void setAllChecked(bool checked);
    void removeItem(int position);
    void clearItems();

    // Check boxes before each row (off by default). With them, several rows
    // can be selected (Ctrl+A selects all) and Space ticks or unticks every
    // selected row at once.
    void setCheckBoxes(bool on);
    // Ticks (or unticks) the selected rows.
    void setSelectedChecked(bool checked);
    bool checkBoxes() const;

    // Selection: the selected item's position, 0 for none.
    int selectedItem() const;
    void selectItem(int position);
    // The item under a point in the coordinates of the rows' area (the
    // viewport, where the list's mouse and drop events happen), 0 for none.
    int hitTest(const QPoint& point) const;
    void scrollIntoView(int position);

    // The list's own pointer value (Pointer::...) and custom image.
    int mousePointer() const { return m_mousePointer; }
    void setMousePointer(int value);
    void setPointerImage(const QCursor& cursor);
    // Drag mode: 0 manual (rows move), 1 automatic.
    int dragMode() const { return m_dragMode; }
    void setDragMode(int mode) { m_dragMode = mode; }

    // Shows appended rows now instead of at the next yield.
    void flushAppends();
    // Bytes held for the rows' texts; for measurements.
    qsizetype reservedTextBytes() const;

    void doItemsLayout() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showPointer();
    qsizetype rowIndex(int position) const;
    int columnIndex(int column) const;
    int subItemIndex(int subItem) const;

    std::unique_ptr<RowModel> m_model;
    int m_mousePointer = 0;
    int m_dragMode = 1;
    QCursor m_pointerImage;
    bool m_hasPointerImage = false;
};

} // namespace textquarry
