#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace textquarry {

// Where a list hands the text of a cell, as the list keeps it: UTF-16, or
// the Windows-1252 bytes of a row of an 8-bit document. Each returns the
// number of characters it took.
class CellTextOut {
public:
    virtual ~CellTextOut() = default;
    virtual qsizetype append(QStringView text) = 0;
    virtual qsizetype appendWindows1252(QByteArrayView text) = 0;
};

// A report-style list as the results file writer reads it. Columns, items and
// sub-items are counted from 1; a bad position throws Failure
// "Index out of bounds".
class ReportList {
public:
    virtual ~ReportList() = default;

    virtual int columnCount() const = 0;
    virtual QString columnHeader(int column) const = 0;
    virtual int itemCount() const = 0;
    // Column 1 is the item's text, column j its sub-item j - 1.
    virtual QString cellText(int position, int column) const = 0;
    virtual bool itemChecked(int position) const = 0;

    // The cheaper ways a list that keeps its texts compactly can offer; by
    // default they go through cellText.
    virtual qsizetype cellLength(int position, int column) const;
    // True when the cell holds a character that Windows-1252 has no byte for,
    // other than the byte-order mark U+FEFF.
    virtual bool cellNeedsUnicode(int position, int column) const;
    // Appends the cell's text; returns the number of characters written.
    virtual qsizetype appendCellTo(int position, int column, CellTextOut& text) const;
};

} // namespace textquarry
