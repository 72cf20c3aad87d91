#pragma once

#include "RunView.h"
#include "engine/search/FileSearch.h"

#include <QString>

namespace textquarry {

class FailureReporter;

// Start Extracting: walks the file list in order, extracts every file with the
// mode its caption names and appends the rows to the results list, then shows
// the results window. Every step is guarded as
// "Quarrier.Form1.PushButton3_Click". A run the user stops ends at its next
// yield as a finished run ends, with the rows it has added. The files are
// read as the settings say (the file system unless a test says otherwise).
void RunExtraction(RunView& view, FailureReporter& reporter, const SearchBuffers& settings = {});
void RunExtraction(RunView& view);

} // namespace textquarry
