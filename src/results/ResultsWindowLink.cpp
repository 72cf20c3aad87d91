/*
 * Creates the results window on first request, tells it which main window "< Back" returns to, and
 * loads it. Later calls reuse that same window, which the link owns for as long as it lives.
 */
#include "ResultsWindowLink.h"

#include "Form2.h"
#include "services/ListView.h"

#include <QPushButton>

namespace textquarry {

ResultsWindowLink::ResultsWindowLink(QWidget* mainWindow) : m_mainWindow(mainWindow) {}

ResultsWindowLink::~ResultsWindowLink() = default;

Form2& ResultsWindowLink::window() {
    if (!m_window) {
        m_window = std::make_unique<Form2>();
        m_window->setMainWindow(m_mainWindow);
        m_window->Form_Load();
    }
    return *m_window;
}

ExtractState::RowSink& ResultsWindowLink::resultRows() {
    return window().ListView1->rows();
}

void ResultsWindowLink::showResultsWindow() {
    Form2& form = window();
    form.show();
    form.PushButton6->setFocus();
}

} // namespace textquarry
