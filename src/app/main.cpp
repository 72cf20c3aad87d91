// The program: the main window, linked to the results window it fills.

#include "engine/system/BulkMemory.h"
#include "mainwindow/Form1.h"
#include "mainwindow/ProgramIcon.h"
#include "results/ResultsWindowLink.h"
#include "services/FailureReport.h"
#include "services/GuardedProcedure.h"
#include "services/ProductIdentity.h"
#include "services/YieldPoint.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    using namespace textquarry;
    QApplication app(argc, argv);
    BulkMemory::keepFreedHeapMemory();
    QApplication::setApplicationName(QString(ProductIdentity::ApplicationTitle));
    QApplication::setWindowIcon(ProgramIcon());

    DialogFailureReporter reporter;
    FailureReporter::install(&reporter);

    Form1 mainWindow;
    ResultsWindowLink results(&mainWindow);
    mainWindow.setResultsWindow(&results);
    // The start-up picture's pause lets events run; a program ended meanwhile
    // shows no window.
    runUntilProgramEnds([&] { mainWindow.Form_Load(); });
    if (programEnding())
        return 0;
    mainWindow.show();
    const int status = QApplication::exec();
    FailureReporter::install(nullptr);
    return status;
}
