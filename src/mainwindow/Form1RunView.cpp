/*
 * Adapts the main window to the extraction run's RunView interface, so the run reads the file list
 * and options straight from the window's controls and reports back through the progress bar, the
 * pointer and the linked results window. Each getter reads its control at the moment of the call,
 * so the run sees edits made while it is going. PushButton3_Click builds a fresh view for each
 * run. It keeps a count of runs in progress, so the stop flag is cleared only when the first run
 * starts and again when the last one ends.
 */
#include "Form1RunView.h"

#include "Form1.h"
#include "TextFormatChoice.h"
#include "engine/system/Failure.h"
#include "run/ExtractionRun.h"
#include "services/ListView.h"
#include "services/PointerShape.h"
#include "services/WindowLinks.h"
#include "services/WindowPointer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <cmath>

namespace textquarry {

int Form1RunView::fileCount() const {
    return m_form.ListView1->itemCount();
}

QString Form1RunView::filePath(int position) const {
    return m_form.ListView1->itemText(position);
}

QString Form1RunView::searchWord() const {
    return m_form.Text1->text();
}

// A partly checked box counts as ticked, because only Unchecked gives false.
bool Form1RunView::matchCase() const {
    return m_form.Check1->checkState() != Qt::Unchecked;
}

QString Form1RunView::modeCaption() const {
    return m_form.Combo1->currentText();
}

QString Form1RunView::linesAboveText() const {
    return m_form.Combo2->currentText();
}

QString Form1RunView::linesBelowText() const {
    return m_form.Combo3->currentText();
}

TextFormat Form1RunView::textFormat() const {
    return m_form.textFormatChoice().format();
}

ResultsWindowAccess& Form1RunView::resultsWindow() const {
    // Without a linked results window this fails as "Object variable not set", and so do results()
    // and showResultsWindow(), which both go through here.
    ResultsWindowAccess* results = m_form.resultsWindow();
    if (!results)
        throwFailure("Object variable not set");
    return *results;
}

ExtractState::RowSink& Form1RunView::results() {
    return resultsWindow().resultRows();
}

void Form1RunView::setProgressValue(double percent) {
    const QProgressBar& bar = *m_form.ProgressBar1;
    // The default rounding mode rounds halves to the even neighbour.
    const double rounded = std::nearbyint(percent);
    if (!std::isfinite(rounded) || rounded < bar.minimum() || rounded > bar.maximum())
        throwFailure("Invalid property value");
    // The range check above keeps the cast within int.
    m_form.ProgressBar1->setValue(static_cast<int>(rounded));
}

void Form1RunView::setProgressText(const QString& text) {
    m_form.ProgressBar1->setFormat(text);
}

void Form1RunView::setBusyPointer(bool busy) {
    m_form.pointer().setValue(busy ? Pointer::Busy : Pointer::Default);
}

// Reads the flag that PushButton3_Click clears at the start of the first run and at the end of the
// last.
bool Form1RunView::stopRequested() const {
    return m_form.runStopRequested();
}

void Form1RunView::showResultsWindow() {
    resultsWindow().showResultsWindow();
}

void Form1RunView::hideMainWindow() {
    m_form.hide();
}

void Form1RunView::showNoFilesMessage() {
    Platform::current().messageBox(QStringLiteral("No files added."), MessageButtons::Ok,
                                   MessageIcon::None, QString());
}

// Start Extracting runs over the main window's list and options.
void Form1::PushButton3_Click() {
    // A stop asked for before this run started is not for it.
    if (m_runsGoing == 0)
        m_stopRunRequested = false;
    // The counter lets a click that arrives while a run is going start a nested run without
    // clearing a stop that was asked for the outer one.
    ++m_runsGoing;
    // The guard runs on a normal return and also when RunExtraction throws, so the count always
    // goes back down.
    const auto ended = qScopeGuard([this] {
        if (--m_runsGoing == 0)
            m_stopRunRequested = false;
    });
    Form1RunView view(*this);
    RunExtraction(view);
}

} // namespace textquarry
