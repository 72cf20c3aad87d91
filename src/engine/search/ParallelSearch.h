#pragma once

#include "SearchedFile.h"

#include <QString>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace textquarry {

struct SearchQueue;

// Searches files on worker threads: several files at once, and large files
// in stretches at once, a few pieces of work ahead of the caller. Each file
// is opened once, and all its stretches are read through that one handle.
// The results come back whole file by whole file, in the order the files
// were added, so rows reach their list or output in the order of the file
// list.
class ParallelSearch {
public:
    // workers: how many threads search; 0 for one per core.
    explicit ParallelSearch(int workers = 0, const SearchBuffers& settings = {});
    ~ParallelSearch();
    ParallelSearch(const ParallelSearch&) = delete;
    ParallelSearch& operator=(const ParallelSearch&) = delete;

    static int defaultWorkers();

    // Adds a file to search after the ones added before; returns its number.
    // Files may be added from another thread while the results are taken.
    qint64 add(const QString& path, const SearchOptions& options);
    // While files are still being added, takeFile() waits for more instead of
    // telling that every file has been handed over.
    void beginAdding();
    void endAdding();

    // Hands the next file to the consumer, waiting for its parts as they
    // come; false once every file added has been handed over. A waiter that
    // gives up leaves the file part way, for dropPending.
    bool takeFile(FileResults& consumer, ResultWaiter* waiter = nullptr);

    // Takes back a part that has been used, to search more into its memory.
    void recycle(SearchedPart&& used);

    // Forgets every file not handed over yet; the work on them stops. Called
    // by the thread that takes the files, between files.
    void dropPending();

private:
    std::shared_ptr<SearchQueue> m_shared;
    std::vector<std::thread> m_workers;
};

} // namespace textquarry
