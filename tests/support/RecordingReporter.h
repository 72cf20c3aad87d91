#pragma once

#include "services/GuardedProcedure.h"

#include <QList>
#include <QString>
#include <QTest>
#include <functional>

namespace textquarry::test {

// One failure a guarded procedure reported.
struct Report {
    QString procedure;
    int line = 0;
    QString description;

    friend bool operator==(const Report&, const Report&) = default;
};

// Records every failure instead of showing it. While it lives it is the
// reporter guarded procedures use by default.
class RecordingReporter final : public FailureReporter {
public:
    RecordingReporter() { FailureReporter::install(this); }
    ~RecordingReporter() override { FailureReporter::install(nullptr); }
    RecordingReporter(const RecordingReporter&) = delete;
    RecordingReporter& operator=(const RecordingReporter&) = delete;

    void reportFailure(const QString& procedure, int line, const QString& description) override {
        reports.append({procedure, line, description});
        if (onReport)
            onReport(reports.last());
    }

    // The line numbers reported, in order.
    QList<int> lines() const {
        QList<int> result;
        for (const Report& report : reports)
            result.append(report.line);
        return result;
    }

    QList<Report> reports;
    // Runs while a report is shown, as the user would act then.
    std::function<void(const Report&)> onReport;
};

} // namespace textquarry::test

namespace QTest {
template <> inline char* toString(const textquarry::test::Report& report) {
    return qstrdup(qPrintable(QStringLiteral("%1 at %2: %3")
                                  .arg(report.procedure)
                                  .arg(report.line)
                                  .arg(report.description)));
}
} // namespace QTest
