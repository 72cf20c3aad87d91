#include "CliOptions.h"

#include "engine/Conversions.h"
#include "engine/Failure.h"
#include "engine/ModeList.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <optional>

namespace textquarry::cli {

namespace {

QString description() {
    return QStringLiteral(
        "Prints the lines of text files that contain a search word, with the lines\n"
        "around them that the chosen mode takes, one row per line, exactly as the\n"
        "results list of Textquarry shows them (an empty row after each block).\n"
        "Rows are written as UTF-8, each ended by a line feed (or NUL with --null).\n"
        "A folder brings every file of its tree, level by level, leaving out names\n"
        "that start with \"~\" and hidden folders; --ext narrows it to *.EXT.\n"
        "A missing file adds no rows. A file that cannot be read is named on\n"
        "standard error and the other files are still searched.\n"
        "\n"
        "Exit status: 0 when at least one row was found, 1 when none, 2 on bad\n"
        "usage or when a file or the output could not be handled (the rows of\n"
        "the other files are still written).");
}

// A count for x or y, converted the way the program converts its list texts
// (a fraction goes to the nearest whole number, a half to the even one).
std::optional<qint32> parseCount(const QString& text) {
    if (!IsNumeric(text))
        return std::nullopt;
    try {
        return ToLong(text);
    } catch (const Failure&) {
        return std::nullopt;
    }
}

ParsedCommandLine usageError(const QString& message) {
    ParsedCommandLine parsed;
    parsed.action = ParsedCommandLine::Action::UsageError;
    parsed.message = message;
    return parsed;
}

} // namespace

ParsedCommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(description());
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption word({QStringLiteral("w"), QStringLiteral("word")},
                                  QStringLiteral("The search word or characters (default empty: "
                                                 "every non-empty line matches)."),
                                  QStringLiteral("WORD"));
    const QCommandLineOption matchCase({QStringLiteral("c"), QStringLiteral("match-case")},
                                       QStringLiteral("Match case (default: case is ignored)."));
    const QCommandLineOption mode({QStringLiteral("m"), QStringLiteral("mode")},
                                  QStringLiteral("The extraction mode by its index in the mode "
                                                 "list, 0 to 11 (default 1)."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption above({QStringLiteral("x"), QStringLiteral("above")},
                                   QStringLiteral("Lines above each match in mode 0 (default 1)."),
                                   QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption below({QStringLiteral("y"), QStringLiteral("below")},
                                   QStringLiteral("Lines below each match in mode 0 (default 1)."),
                                   QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption listModes(QStringLiteral("list-modes"),
                                       QStringLiteral("Print the twelve modes with their index."));
    const QCommandLineOption nullEnded(QStringLiteral("null"),
                                       QStringLiteral("End each row with NUL instead of a line "
                                                      "feed (rows may hold line feeds)."));
    const QCommandLineOption extension(QStringLiteral("ext"),
                                       QStringLiteral("List only *.EXT in folders (\"*\" for "
                                                      "every file)."),
                                       QStringLiteral("EXT"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Write the results file (every row ticked, "
                                                   "padded columns) to FILE instead of printing "
                                                   "the rows."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption withFileName(
        {QStringLiteral("H"), QStringLiteral("with-filename")},
        QStringLiteral("Put the file's path and a colon before each line row."));
    const QCommandLineOption withLineNumber(
        {QStringLiteral("n"), QStringLiteral("line-number")},
        QStringLiteral("Put the line's number in its file and a colon before each line row."));
    const QCommandLineOption json(
        QStringLiteral("json"),
        QStringLiteral("Print each row as a JSON object on a line of its own: {\"file\": PATH, "
                       "\"line\": N, \"text\": ROW}, \"line\" null for the empty row after a "
                       "block."));
    const QCommandLineOption jobs({QStringLiteral("j"), QStringLiteral("jobs")},
                                  QStringLiteral("Search N files (or stretches of a large file) "
                                                 "at once (default: one per core)."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    for (const QCommandLineOption* option :
         {&word, &matchCase, &mode, &above, &below, &listModes, &nullEnded, &withFileName,
          &withLineNumber, &json, &extension, &output, &jobs})
        parser.addOption(*option);
    parser.addPositionalArgument(QStringLiteral("paths"),
                                 QStringLiteral("Files and folders to search, in order."),
                                 QStringLiteral("[--] PATH..."));

    if (!parser.parse(arguments))
        return usageError(parser.errorText());

    ParsedCommandLine parsed;
    if (parser.isSet(help)) {
        parsed.action = ParsedCommandLine::Action::ShowHelp;
        parsed.message = parser.helpText();
        return parsed;
    }
    if (parser.isSet(version)) {
        parsed.action = ParsedCommandLine::Action::ShowVersion;
        return parsed;
    }

    CliOptions& options = parsed.options;
    bool modeOk = false;
    options.modeIndex = parser.value(mode).trimmed().toInt(&modeOk);
    if (!modeOk || options.modeIndex < 0 ||
        options.modeIndex >= ExtractState::ModeCaptions().size())
        return usageError(
            QStringLiteral("unknown mode \"%1\"; --list-modes shows the modes 0 to %2")
                .arg(parser.value(mode))
                .arg(ExtractState::ModeCaptions().size() - 1));
    const std::optional<qint32> x = parseCount(parser.value(above));
    if (!x)
        return usageError(
            QStringLiteral("-x needs a whole number, not \"%1\"").arg(parser.value(above)));
    const std::optional<qint32> y = parseCount(parser.value(below));
    if (!y)
        return usageError(
            QStringLiteral("-y needs a whole number, not \"%1\"").arg(parser.value(below)));
    options.linesAbove = *x;
    options.linesBelow = *y;
    bool jobsOk = false;
    options.jobs = parser.value(jobs).trimmed().toInt(&jobsOk);
    if (!jobsOk || options.jobs < 0 || options.jobs > MostJobs)
        return usageError(QStringLiteral("-j needs a number from 1 to %1, not \"%2\"")
                              .arg(MostJobs)
                              .arg(parser.value(jobs)));
    options.word = parser.value(word);
    options.matchCase = parser.isSet(matchCase);
    options.nullTerminated = parser.isSet(nullEnded);
    options.withFileName = parser.isSet(withFileName);
    options.withLineNumber = parser.isSet(withLineNumber);
    options.json = parser.isSet(json);
    if (options.json && options.nullTerminated)
        return usageError(QStringLiteral("--json prints one object a line; --null does not go "
                                         "with it"));
    if (parser.isSet(extension)) {
        options.extension = parser.value(extension);
        if (options.extension.isEmpty())
            return usageError(QStringLiteral("--ext needs an extension, for example txt"));
    }
    if (parser.isSet(output)) {
        options.outputPath = parser.value(output);
        if (options.outputPath.isEmpty())
            return usageError(QStringLiteral("--output needs a file name"));
    }
    options.paths = parser.positionalArguments();

    if (parser.isSet(listModes)) {
        parsed.action = ParsedCommandLine::Action::ListModes;
        return parsed;
    }
    if (options.paths.isEmpty())
        return usageError(QStringLiteral("no files or folders given; --help shows the usage"));
    parsed.action = ParsedCommandLine::Action::Extract;
    return parsed;
}

ExtractState::ExtractionWindow WindowOf(const CliOptions& options) {
    const QString& caption = ExtractState::ModeCaptions().at(options.modeIndex);
    if (const auto window = ExtractState::FixedWindowForCaption(caption))
        return *window;
    return ExtractState::WindowAboveBelow(options.linesAbove, options.linesBelow);
}

QString FolderPattern(const CliOptions& options) {
    return options.extension.isEmpty() ? QStringLiteral("*.*")
                                       : QStringLiteral("*.") + options.extension;
}

QString ModeListing() {
    QString listing;
    const QStringList& captions = ExtractState::ModeCaptions();
    for (qsizetype i = 0; i < captions.size(); ++i)
        listing += QString::number(i) + QLatin1Char('\t') + captions.at(i) + QLatin1Char('\n');
    return listing;
}

} // namespace textquarry::cli
