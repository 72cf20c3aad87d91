/*
 * Default cell queries that fetch the cell's whole text through cellText and then measure it, test
 * it or append it.
 */
#include "ReportList.h"

#include "engine/text/Windows1252.h"

namespace textquarry {

qsizetype ReportList::cellLength(int position, int column) const {
    return cellText(position, column).size();
}

bool ReportList::cellNeedsUnicode(int position, int column) const {
    return Windows1252::needsUnicode(cellText(position, column));
}

qsizetype ReportList::appendCellTo(int position, int column, CellTextOut& text) const {
    return text.append(cellText(position, column));
}

} // namespace textquarry
