#pragma once

#include "YieldPoint.h"

#include <QString>
#include <exception>
#include <utility>

namespace textquarry {

// Receives the failures of guarded procedures. The program installs one that
// shows the "Application Error" box; tests and the command-line tool install
// their own.
class FailureReporter {
public:
    virtual ~FailureReporter() = default;
    virtual void reportFailure(const QString& procedure, int line, const QString& description) = 0;

    // The reporter a GuardedProcedure uses when it is given none. Without an
    // installed one, failures go to the Qt warning log.
    static FailureReporter& current();
    static void install(FailureReporter* reporter);
};

// A command procedure whose numbered steps are guarded: a step that throws is
// reported with the procedure's qualified name and the step's line number, and
// the procedure goes on with its next step.
//
//     GuardedProcedure proc(QStringLiteral("Quarrier.Form1.PushButton7_Click"));
//     proc.step(100, [&] { ListView1->clear(); });
//
// A failure inside unguarded code called from a step is reported with that
// step's number. A guarded procedure called from a step reports its own
// failures and returns normally, so the caller's step succeeds.
class GuardedProcedure {
public:
    explicit GuardedProcedure(QString qualifiedName);
    GuardedProcedure(QString qualifiedName, FailureReporter& reporter);

    const QString& name() const { return m_name; }
    int currentLine() const { return m_line; }

    // Runs one numbered step. Returns true when it completed, false when it
    // failed and was reported.
    template <class Body> bool step(int line, Body&& body) {
        return guard(
            line,
            [&] {
                std::forward<Body>(body)();
                return true;
            },
            false);
    }

    // A conditional test that guards a group of steps. A test that fails to
    // evaluate counts as passed, so its group runs.
    template <class Condition> bool test(int line, Condition&& condition) {
        return guard(line, std::forward<Condition>(condition), true);
    }

    // A one-line test whose only action is to leave the procedure. A test
    // that fails to evaluate does not leave: the next line runs.
    template <class Condition> bool leaveIf(int line, Condition&& condition) {
        return guard(line, std::forward<Condition>(condition), false);
    }

    // The head of a counted loop: returns the number of passes. A head that
    // fails to evaluate enters the body once.
    template <class Count> long long loopCount(int line, Count&& count) {
        return guard(
            line, [&] { return static_cast<long long>(std::forward<Count>(count)()); }, 1LL);
    }

private:
    // Runs a step's code at its line; a failure is reported and the step
    // gives onFailure instead.
    template <class Body, class Result> Result guard(int line, Body&& body, Result onFailure) {
        m_line = line;
        try {
            return std::forward<Body>(body)();
        } catch (const Interruption&) {
            throw; // the user ended the work: no report, nothing more
        } catch (...) {
            reportCurrentException();
            return onFailure;
        }
    }

    void reportCurrentException();

    QString m_name;
    FailureReporter& m_reporter;
    int m_line = 0;
};

} // namespace textquarry
