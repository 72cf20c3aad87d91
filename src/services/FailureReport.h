#pragma once

#include "services/GuardedProcedure.h"

#include <QString>

namespace textquarry {

// The text of the "Application Error" box.
QString FailureMessage(const QString& procedure, int line, const QString& description);

// Shows the "Application Error" box (warning icon, OK) through the platform
// and returns when it is closed.
void ReportFailure(const QString& procedure, int line, const QString& description);

// The reporter that shows ReportFailure boxes; installed by the program.
class DialogFailureReporter : public FailureReporter {
public:
    void reportFailure(const QString& procedure, int line, const QString& description) override;
};

} // namespace textquarry
