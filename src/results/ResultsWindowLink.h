#pragma once

#include "services/WindowLinks.h"

#include <memory>

class QWidget;

namespace textquarry {

class Form2;

// Gives the main window's run the results window, creating and loading it on
// first use; it then lives until the program ends.
class ResultsWindowLink : public ResultsWindowAccess {
public:
    explicit ResultsWindowLink(QWidget* mainWindow);
    ~ResultsWindowLink() override;

    ExtractState::RowSink& resultRows() override;
    void showResultsWindow() override;

    // The window, created on first use.
    Form2& window();

private:
    QWidget* m_mainWindow;
    std::unique_ptr<Form2> m_window;
};

} // namespace textquarry
