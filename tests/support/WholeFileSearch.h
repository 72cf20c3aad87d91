#pragma once

#include "engine/search/ParallelSearch.h"
#include "engine/system/Failure.h"

#include <optional>

namespace textquarry::test {

// Hands each file's rows to a sink as the search gives them, numbered as
// lines of the whole file, and keeps the failure of the last file, if any.
class RowsOfFiles final : public FileResults {
public:
    explicit RowsOfFiles(ExtractState::RowSink& rows) : m_rows(rows) {}
    void beginFile(const SearchedFile& file) override { m_rows.beginDocument(file.path); }
    void takePart(SearchedPart& part) override { part.replayRows(m_rows); }
    void endFile(const SearchedFile&, const std::optional<QString>& failure) override {
        m_failure = failure;
    }
    const std::optional<QString>& failure() const { return m_failure; }

private:
    ExtractState::RowSink& m_rows;
    std::optional<QString> m_failure;
};

// Searches one file as the program does, its stretches on the worker threads,
// and hands its rows to the sink numbered as lines of the whole file. Throws
// Failure when the file cannot be read.
inline void searchWholeFile(const QString& path, const SearchOptions& options,
                            ExtractState::RowSink& rows, const SearchBuffers& settings = {}) {
    ParallelSearch search(0, settings);
    search.add(path, options);
    RowsOfFiles results(rows);
    while (search.takeFile(results)) {
        if (results.failure())
            throwFailure(*results.failure());
    }
}

} // namespace textquarry::test
