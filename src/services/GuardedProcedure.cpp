/*
 * Keeps the process-wide failure reporter and turns the exception in flight into a description for
 * a guarded procedure to report. Until one is installed, failures go to a reporter that writes
 * them as Qt warnings.
 */
#include "GuardedProcedure.h"

#include "engine/system/Failure.h"

#include <QtDebug>
#include <atomic>

namespace textquarry {

namespace {

// Used until the program installs the reporter that shows the report box.
class WarningLogReporter final : public FailureReporter {
public:
    void reportFailure(const QString& procedure, int line, const QString& description) override {
        qWarning().noquote() << description << "in" << procedure << "at line" << line;
    }
};

WarningLogReporter& warningLogReporter() {
    static WarningLogReporter reporter;
    return reporter;
}

// An atomic pointer, so install and current may run on different threads; null means none is
// installed, and install(nullptr) returns to the warning log.
std::atomic<FailureReporter*>& installedReporter() {
    static std::atomic<FailureReporter*> reporter = nullptr;
    return reporter;
}

// Rethrows the exception in flight to classify it, so it only works inside a catch handler: a
// Failure gives its own description, a standard exception its what() text, anything else a fixed
// text.
QString describeCurrentException() {
    try {
        throw;
    } catch (const Failure& failure) {
        return failure.description();
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("Unknown failure");
    }
}

} // namespace

FailureReporter& FailureReporter::current() {
    FailureReporter* const installed = installedReporter().load();
    return installed ? *installed : warningLogReporter();
}

void FailureReporter::install(FailureReporter* reporter) {
    installedReporter().store(reporter);
}

// The reporter is bound when the procedure is built, so installing another later leaves existing
// procedures reporting to the old one.
GuardedProcedure::GuardedProcedure(QString qualifiedName)
    : GuardedProcedure(std::move(qualifiedName), FailureReporter::current()) {}

GuardedProcedure::GuardedProcedure(QString qualifiedName, FailureReporter& reporter)
    : m_name(std::move(qualifiedName)), m_reporter(reporter) {}

void GuardedProcedure::reportCurrentException() {
    const QString description = describeCurrentException();
    m_reporter.reportFailure(m_name, m_line, description);
}

} // namespace textquarry
