#pragma once

#include "run/ExtractionRun.h"

namespace textquarry {

class Form1;
class ResultsWindowAccess;

// The extraction run's view of the main window: the file list, the options,
// the progress bar and pointer, and the results window the program linked.
class Form1RunView : public RunView {
public:
    explicit Form1RunView(Form1& form) : m_form(form) {}

    int fileCount() const override;
    QString filePath(int position) const override;

    QString searchWord() const override;
    bool matchCase() const override;
    QString modeCaption() const override;
    QString linesAboveText() const override;
    QString linesBelowText() const override;
    TextFormat textFormat() const override;

    ExtractState::RowSink& results() override;

    // A percentage from 0 to 100, rounded half to even; any other value fails
    // as "Invalid property value".
    void setProgressValue(double percent) override;
    void setProgressText(const QString& text) override;
    void setBusyPointer(bool busy) override;

    bool stopRequested() const override;
    void showResultsWindow() override;
    void hideMainWindow() override;
    void showNoFilesMessage() override;

private:
    ResultsWindowAccess& resultsWindow() const;

    Form1& m_form;
};

} // namespace textquarry
