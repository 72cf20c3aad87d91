#pragma once

#include "services/ProgramFolder.h"
#include "services/SettingsStore.h"
#include "services/YieldPoint.h"

namespace textquarry::test {

// Yield points that run events at every call, so that a test meets each one;
// a program end taken back, so that the next test goes on.
class YieldControl {
public:
    static void setEveryCall(bool everyCall) {
        YieldPoints::s_everyCall.store(everyCall, std::memory_order_relaxed);
        YieldPoints::s_due.store(true, std::memory_order_relaxed);
    }
    static void cancelProgramEnd() { YieldPoints::s_ending.store(false); }
};

// The settings store in a folder of the test's own; "" for the user's.
class SettingsFolder {
public:
    static void set(const QString& folder) { SettingsStore::s_folder = folder; }
    static QString current() { return SettingsStore::s_folder; }
};

// The program folder and data folders placed elsewhere; "" for the real ones.
class ProgramPlacement {
public:
    static void set(const QString& folder, const QStringList& dataFolders = {}) {
        ProgramFolder::Placement::s_program = folder;
        ProgramFolder::Placement::s_data = dataFolders;
    }
    static QString current() { return ProgramFolder::Placement::s_program; }
};

} // namespace textquarry::test
