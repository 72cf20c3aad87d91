// textquarry-cli: the extraction engine for scripts and large batches.
#include "cli/CliOptions.h"
#include "cli/CliRun.h"
#include "engine/system/BulkMemory.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <unistd.h>

namespace {

// Help, version and mode text go out as UTF-8 through stdio and are flushed at once, apart from
// the QFile used for rows.
void PrintToStandardOutput(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    // The application object comes first, so that arguments() and the name and version set below
    // are available.
    QCoreApplication app(argc, argv);
    textquarry::BulkMemory::keepFreedHeapMemory();
    QCoreApplication::setApplicationName(QStringLiteral("textquarry-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TQ_VERSION));

    using Action = textquarry::cli::ParsedCommandLine::Action;
    // TEXTQUARRY_TEXT is handed to the parser together with the arguments.
    const textquarry::cli::ParsedCommandLine parsed = textquarry::cli::ParseCommandLine(
        QCoreApplication::arguments(), qEnvironmentVariable("TEXTQUARRY_TEXT"));
    switch (parsed.action) {
    case Action::UsageError:
        textquarry::cli::PrintError(parsed.message);
        return textquarry::cli::ExitTrouble;
    case Action::ShowHelp:
        PrintToStandardOutput(parsed.message);
        // Only a usage error gives ExitTrouble; the help, version and mode listing actions end
        // with ExitRowsFound.
        return textquarry::cli::ExitRowsFound;
    case Action::ShowVersion:
        PrintToStandardOutput(
            QStringLiteral("textquarry-cli %1\n").arg(QStringLiteral(TQ_VERSION)));
        return textquarry::cli::ExitRowsFound;
    case Action::ListModes:
        PrintToStandardOutput(textquarry::cli::ModeListing());
        return textquarry::cli::ExitRowsFound;
    case Action::Extract:
        break;
    }

    // Wraps the standard output descriptor. Unbuffered sends each write straight to it, and
    // DontCloseHandle leaves stdout open when the QFile goes away.
    QFile standardOutput;
    if (!standardOutput.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered,
                             QFileDevice::DontCloseHandle)) {
        textquarry::cli::PrintError(QStringLiteral("cannot open standard output"));
        return textquarry::cli::ExitTrouble;
    }
    textquarry::cli::CliOptions options = parsed.options;
    // Colour is settled here, once the real output is known. It depends on the option, on whether
    // stdout is a terminal, and on NO_COLOR and TERM.
    options.colour = textquarry::cli::UsesColour(options.colourWhen, ::isatty(fileno(stdout)) == 1,
                                                 qgetenv("NO_COLOR"), qgetenv("TERM"));
    // The run's result is the process exit status.
    return textquarry::cli::RunCommandLine(options, {standardOutput, textquarry::cli::PrintError});
}
