#pragma once

#include "engine/search/Extractors.h"

namespace textquarry {

// The results window as the main window's run reaches it. The program links
// the two windows; the results window is created (and loaded) on first use.
class ResultsWindowAccess {
public:
    virtual ~ResultsWindowAccess() = default;
    virtual ExtractState::RowSink& resultRows() = 0;
    virtual void showResultsWindow() = 0;
};

} // namespace textquarry
