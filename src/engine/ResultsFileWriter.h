#pragma once

#include "engine/ReportList.h"

#include <QByteArray>
#include <QString>

namespace textquarry::Main {

// Writes the list to a file as a table of fixed-width columns: the header line
// and one line per ticked row, each cell padded with blanks to its column's
// width (over the header and every row, ticked or not) and followed by a tab,
// each line ended by CR LF. Every step is guarded as
// "Quarrier.Main.SaveListviewProperlySpaced"; failures are reported and the
// writer goes on, then returns normally.
void SaveListviewProperlySpaced(const ReportList& list, const QString& path);

} // namespace textquarry::Main
