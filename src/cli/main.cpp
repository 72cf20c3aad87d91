// textquarry-cli: the extraction engine for scripts and large batches.
#include "cli/CliOptions.h"
#include "cli/CliRun.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {

void PrintToStandardOutput(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("textquarry-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TQ_VERSION));

    using Action = tq::cli::ParsedCommandLine::Action;
    const tq::cli::ParsedCommandLine parsed =
        tq::cli::ParseCommandLine(QCoreApplication::arguments());
    switch (parsed.action) {
    case Action::UsageError:
        tq::cli::PrintError(parsed.message);
        return tq::cli::ExitTrouble;
    case Action::ShowHelp:
        PrintToStandardOutput(parsed.message);
        return tq::cli::ExitRowsFound;
    case Action::ShowVersion:
        PrintToStandardOutput(
            QStringLiteral("textquarry-cli %1\n").arg(QStringLiteral(TQ_VERSION)));
        return tq::cli::ExitRowsFound;
    case Action::ListModes:
        PrintToStandardOutput(tq::cli::ModeListing());
        return tq::cli::ExitRowsFound;
    case Action::Extract:
        break;
    }

    QFile standardOutput;
    if (!standardOutput.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered,
                             QFileDevice::DontCloseHandle)) {
        tq::cli::PrintError(QStringLiteral("cannot open standard output"));
        return tq::cli::ExitTrouble;
    }
    return tq::cli::RunExtraction(parsed.options, standardOutput);
}
