#pragma once

#include <QString>

namespace textquarry {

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
    virtual qsizetype cellLength(int position, int column) const {
        return cellText(position, column).size();
    }
    virtual bool itemChecked(int position) const = 0;
};

} // namespace textquarry
