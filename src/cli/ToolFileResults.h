#pragma once

#include "engine/search/ParallelSearch.h"

#include <QString>
#include <functional>

namespace textquarry {
class RowTable;
class Utf8Rows;
} // namespace textquarry

namespace textquarry::cli {

// Each file's rows as the tool takes them: printed as the UTF-8 text the
// workers made (with a printer), or handed to a row sink (rows labelled with
// where they came from, or the list the results file is written from). A file
// that fails is named once, as is a file that is not there; the rows a failed
// file gave before are taken back where that can be done (the list), printed
// rows stay printed, and nothing of the file follows its failure. With a
// place for notices, a binary file (SearchedFile::holdsNul) that has rows
// gives one line there, "PATH: binary file matches", instead of them.
class ToolFileResults final : public FileResults {
public:
    struct Outlets {
        ExtractState::RowSink& rows;
        Utf8Rows* printer = nullptr;
        RowTable* list = nullptr;
        Utf8Rows* binaryNotices = nullptr;
        char terminator = '\n'; // ends a notice, as it ends a row
    };

    ToolFileResults(Outlets outlets, std::function<void(const QString&)> error);

    void beginFile(const SearchedFile& file) override;
    void takePart(SearchedPart& part) override;
    void endFile(const SearchedFile& file, const std::optional<QString>& failure) override;

    // False once a file was missing or failed.
    bool allRead() const { return m_allRead; }

private:
    bool holdsRows(const SearchedPart& part) const;

    Outlets m_outlets;
    std::function<void(const QString&)> m_error;
    QString m_shownPath;
    int m_rowsBefore = 0;
    bool m_binary = false;  // the file's rows give way to a notice
    bool m_noticed = false; // and it was given
    bool m_allRead = true;
};

} // namespace textquarry::cli
