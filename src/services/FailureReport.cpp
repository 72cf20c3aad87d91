#include "FailureReport.h"

#include "Platform.h"
#include "services/ProductIdentity.h"
#include "services/YieldPoint.h"

#include <QtGlobal>
#include <exception>

namespace textquarry {

QString FailureMessage(const QString& procedure, int line, const QString& description) {
    return description + QStringLiteral("\r\n") + QStringLiteral("in ") + procedure + u' ' +
           QStringLiteral("at line ") + QString::number(line) + QStringLiteral("\r\r") +
           QStringLiteral("Please email screenshot of this message to ") +
           QString(ProductIdentity::SupportAddress);
}

void ReportFailure(const QString& procedure, int line, const QString& description) {
    const QString message = FailureMessage(procedure, line, description);
    // The report never fails on its own account: a platform that cannot show
    // the box leaves the message in the log instead.
    try {
        Platform::current().messageBox(message, MessageButtons::Ok, MessageIcon::Warning,
                                       QStringLiteral("Application Error"));
    } catch (const std::exception& error) {
        qWarning("%s (the report could not be shown: %s)", qUtf8Printable(message), error.what());
    } catch (...) {
        qWarning("%s (the report could not be shown)", qUtf8Printable(message));
    }
}

void DialogFailureReporter::reportFailure(const QString& procedure, int line,
                                          const QString& description) {
    // Once a window is closed the program is ending: no box holds it up.
    if (programEnding())
        return;
    ReportFailure(procedure, line, description);
}

} // namespace textquarry
