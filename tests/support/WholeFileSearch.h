#pragma once

#include "engine/Failure.h"
#include "engine/ParallelSearch.h"

#include <optional>

namespace textquarry::test {

// Searches one file as the program does, its stretches on the worker threads,
// and hands its rows to the sink numbered as lines of the whole file. Throws
// Failure when the file cannot be read.
inline void searchWholeFile(const QString& path, const SearchOptions& options,
                            ExtractState::RowSink& rows, const SearchBuffers& settings = {}) {
    ParallelSearch search(0, settings);
    search.add(path, options);
    while (std::optional<SearchResult> result = search.next()) {
        if (result->failure)
            throwFailure(*result->failure);
        if (result->stretch == 0)
            rows.beginDocument(path);
        result->replayRows(rows);
    }
}

} // namespace textquarry::test
