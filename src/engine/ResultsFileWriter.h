#pragma once

#include "ReportList.h"

#include <QString>

namespace textquarry {
class DiskCalls;
}

namespace textquarry::Main {

// Writes the list to a file as a table of fixed-width columns: the header line
// and one line per ticked row, each cell padded with blanks to its column's
// width (over the header and every row, ticked or not) and followed by a tab,
// each line ended by CR LF. The text is Windows-1252 while every character has
// a byte (the byte-order mark left out), otherwise UTF-16 little-endian behind
// its mark. It streams to the file through one buffer, and the old file is
// replaced only once everything was written and synced (see ResultsFile).
//
// Every step is guarded as "Quarrier.Main.SaveListviewProperlySpaced";
// failures are reported and the writer goes on, then returns normally. A write
// that fails, or memory that runs out, is reported once, at line 180; a sync
// that fails, at line 182.
void SaveListviewProperlySpaced(const ReportList& list, const QString& path);
// The same, reaching the disk through the given calls.
void SaveListviewProperlySpaced(const ReportList& list, const QString& path, DiskCalls& disk);

} // namespace textquarry::Main
