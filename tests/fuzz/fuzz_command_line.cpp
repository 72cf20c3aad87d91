// Parses arbitrary argument lists as textquarry-cli's command line. The
// input is the arguments after the program name, separated by NUL bytes,
// each read as UTF-8. The parser must never crash, and:
// - a usage error, and the help, come with a text to print;
// - an accepted command line names at least one path, a mode in the mode
//   list, and a window whose first line is not after its last;
// - the folder pattern is "*.EXT", "*.*" without --ext;
// - the same options written out again in long form parse to the same
//   options, so nothing depends on how they were spelt.

#include "cli/CliOptions.h"
#include "engine/search/SearchRequest.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace textquarry;
using namespace textquarry::cli;

namespace {

constexpr qsizetype MostArguments = 64;

[[noreturn]] void fail(const char* what, const QStringList& arguments) {
    std::fprintf(stderr, "command line: %s for:", what);
    for (const QString& argument : arguments)
        std::fprintf(stderr, " [%s]", qUtf8Printable(argument));
    std::fprintf(stderr, "\n");
    std::abort();
}

QStringList argumentsOf(const std::uint8_t* data, std::size_t size) {
    QStringList arguments{QStringLiteral("textquarry-cli")};
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QByteArray& argument : bytes.split('\0')) {
        if (arguments.size() > MostArguments)
            break;
        arguments.append(QString::fromUtf8(argument));
    }
    return arguments;
}

// The options in long form, each value joined to its option by "=", the
// paths after "--".
QStringList writtenOut(const CliOptions& options) {
    QStringList arguments{QStringLiteral("textquarry-cli"),
                          QStringLiteral("--word=") + options.word,
                          QStringLiteral("--mode=") + QString::number(options.modeIndex),
                          QStringLiteral("--above=") + QString::number(options.linesAbove),
                          QStringLiteral("--below=") + QString::number(options.linesBelow)};
    if (options.matchCase)
        arguments.append(QStringLiteral("--match-case"));
    if (options.nullTerminated)
        arguments.append(QStringLiteral("--null"));
    if (!options.extension.isEmpty())
        arguments.append(QStringLiteral("--ext=") + options.extension);
    if (!options.outputPath.isEmpty())
        arguments.append(QStringLiteral("--output=") + options.outputPath);
    arguments.append(QStringLiteral("--text=") + NameOf(options.textFormat));
    arguments.append(QStringLiteral("--"));
    arguments += options.paths;
    return arguments;
}

bool sameOptions(const CliOptions& a, const CliOptions& b) {
    return a.word == b.word && a.matchCase == b.matchCase && a.modeIndex == b.modeIndex &&
           a.linesAbove == b.linesAbove && a.linesBelow == b.linesBelow &&
           a.nullTerminated == b.nullTerminated && a.extension == b.extension &&
           a.outputPath == b.outputPath && a.paths == b.paths && a.textFormat == b.textFormat;
}

void checkAccepted(const CliOptions& options, const QStringList& arguments) {
    if (options.paths.isEmpty())
        fail("accepted without a path", arguments);
    if (options.modeIndex < 0 || options.modeIndex >= ExtractState::ModeCaptions().size())
        fail("accepted a mode outside the mode list", arguments);
    const ExtractState::ExtractionWindow window = RequestOf(options).window();
    if (window.first > window.last)
        fail("the window's first line is after its last", arguments);
    if (!FolderPattern(options).startsWith(QStringLiteral("*.")))
        fail("the folder pattern is not *.EXT", arguments);

    const QStringList again = writtenOut(options);
    const ParsedCommandLine reparsed = ParseCommandLine(again);
    if (reparsed.action != ParsedCommandLine::Action::Extract)
        fail("the options written out again are not accepted", again);
    if (!sameOptions(reparsed.options, options))
        fail("the options written out again parse to other options", again);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The parser's help and version texts ask the application for its name.
    static QCoreApplication application(*argc, *argv);
    QCoreApplication::setApplicationName(QStringLiteral("textquarry-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QStringList arguments = argumentsOf(data, size);
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    switch (parsed.action) {
    case ParsedCommandLine::Action::UsageError:
    case ParsedCommandLine::Action::ShowHelp:
        if (parsed.message.isEmpty())
            fail("no text to print", arguments);
        break;
    case ParsedCommandLine::Action::Extract:
        checkAccepted(parsed.options, arguments);
        break;
    case ParsedCommandLine::Action::ListModes:
    case ParsedCommandLine::Action::ShowVersion:
        break;
    }
    return 0;
}
