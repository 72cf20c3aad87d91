#pragma once

#include <QString>
#include <functional>
#include <memory>

class QIODevice;

namespace textquarry {
class FileOpener;
}

namespace textquarry::cli {

struct CliOptions;

// Where the tool's rows and messages go.
struct ToolOutput {
    QIODevice& rows;                                   // standard output
    std::function<void(const QString& message)> error; // one line on standard error
};

// Extracts the rows of every file the options name, in order, and prints them
// to the output, or writes them as the results file (--output). Problems go to
// the error output, one line each. The files come from the file system unless
// another opener is given. Returns the exit code.
int RunCommandLine(const CliOptions& options, const ToolOutput& output,
                   const std::shared_ptr<FileOpener>& files = {});

// One line on standard error, prefixed with the tool's name.
void PrintError(const QString& message);

} // namespace textquarry::cli
