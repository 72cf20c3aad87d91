#pragma once

#include "engine/rows/RowSink.h"
#include "engine/text/TextFormat.h"

#include <QString>

namespace textquarry {

// What an extraction run reads from and does to the windows. The main window
// implements it over its controls; the command-line tool and tests over plain
// values. Positions are counted from 1; a bad position throws Failure.
class RunView {
public:
    virtual ~RunView() = default;

    // The file list.
    virtual int fileCount() const = 0;
    virtual QString filePath(int position) const = 0;

    // The options, read anew for every file.
    virtual QString searchWord() const = 0;
    virtual bool matchCase() const = 0;
    virtual QString modeCaption() const = 0;
    virtual QString linesAboveText() const = 0; // x, the text of the X list
    virtual QString linesBelowText() const = 0; // y, the text of the Y list
    virtual TextFormat textFormat() const { return TextFormat::Windows; }

    // The results list (the results window is created on first use).
    virtual ExtractState::RowSink& results() = 0;

    // Progress and pointer of the main window.
    virtual void setProgressValue(double percent) = 0;
    virtual void setProgressText(const QString& text) = 0;
    virtual void setBusyPointer(bool busy) = 0;

    // The user asked to stop the run; asked after every yield.
    virtual bool stopRequested() const { return false; }

    // The end of a run.
    virtual void showResultsWindow() = 0;
    virtual void hideMainWindow() = 0;
    virtual void showNoFilesMessage() = 0; // "No files added."
};

} // namespace textquarry
