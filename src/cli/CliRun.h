#pragma once

#include <QString>

class QIODevice;

namespace textquarry::cli {

struct CliOptions;

// Extracts the rows of every file the options name, in order, and prints them
// to the device, or writes them as the results file (--output). Problems go to
// standard error, one line each. Returns the exit code.
int RunCommandLine(const CliOptions& options, QIODevice& standardOutput);

// One line on standard error, prefixed with the tool's name.
void PrintError(const QString& message);

} // namespace textquarry::cli
