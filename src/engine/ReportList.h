#pragma once

#include <QString>

namespace textquarry {

class ResultsText;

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
    virtual qsizetype appendCellTo(int position, int column, ResultsText& text) const;
};

} // namespace textquarry
