#pragma once

#include "engine/rows/ReportList.h"
#include "engine/text/TextFormat.h"

#include <QString>

namespace textquarry {
class DiskCalls;
}

namespace textquarry::Main {

// Saves the list as the results file (see WriteResultsFile), letting the
// window's events run at every row and cell. A procedure of its own,
// "Quarrier.Main.SaveListviewProperlySpaced": a file that cannot be opened
// is reported at line 178, a write that fails (memory that runs out
// included) at 180, a file that cannot be completed (its sync) at 182; then
// it returns normally. The disk is reached through the given calls, or the
// system's. The file is in Windows text, or in Linux text (UTF-8, LF).
void SaveListviewProperlySpaced(const ReportList& list, const QString& path,
                                DiskCalls* disk = nullptr, TextFormat format = TextFormat::Windows);

} // namespace textquarry::Main
