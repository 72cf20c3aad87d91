// The program: the main window, linked to the results window it fills.

#include "engine/GuardedProcedure.h"
#include "mainwindow/Form1.h"
#include "mainwindow/ProgramIcon.h"
#include "results/ResultsWindowLink.h"
#include "services/FailureReport.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(tq::ApplicationTitle));
    QApplication::setWindowIcon(tq::ProgramIcon());

    tq::DialogFailureReporter reporter;
    tq::FailureReporter::install(&reporter);

    Form1 mainWindow;
    tq::ResultsWindowLink results(&mainWindow);
    mainWindow.setResultsWindow(&results);
    mainWindow.Form_Load();
    mainWindow.show();
    const int status = QApplication::exec();
    tq::FailureReporter::install(nullptr);
    return status;
}
