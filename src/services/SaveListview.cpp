/*
 * Writes the list through WriteResultsFile inside a guarded procedure, then raises each collected
 * failure again in a step of its own numbered by the stage that failed.
 */
#include "SaveListview.h"

#include "GuardedProcedure.h"
#include "YieldPoint.h"
#include "engine/save/ResultsFileWriter.h"
#include "engine/system/Failure.h"

namespace textquarry::Main {

namespace {

// The lines of the procedure that open, write and close the file.
int lineOf(SaveStep step) {
    switch (step) {
    case SaveStep::Open:
        return 178;
    case SaveStep::Write:
        return 180;
    case SaveStep::Close:
        return 182;
    }
    // Reached only for a value outside the three named steps.
    return 180;
}

} // namespace

void SaveListviewProperlySpaced(const ReportList& list, const QString& path, DiskCalls* disk,
                                TextFormat format) {
    GuardedProcedure proc(QStringLiteral("Quarrier.Main.SaveListviewProperlySpaced"));
    SaveOutcome outcome;
    // The writer collects its failures in the outcome instead of raising them, so the step
    // numbered 100 covers only the write call itself.
    proc.step(100, [&] { outcome = WriteResultsFile(list, path, {yieldPoint, disk}, format); });
    for (const SaveFailure& failure : outcome.failures)
        proc.step(lineOf(failure.step), [&] { throwFailure(failure.cause); });
}

} // namespace textquarry::Main
