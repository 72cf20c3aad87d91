/*
 * Turns the tool's arguments into CliOptions and an action, and maps finished options onto what
 * the search and the output need. ParseCommandLine declares every option on a QCommandLineParser
 * and lets ScanArguments rewrite the arguments first. It then parses them and checks each value in
 * turn, returning a usage error for the first one that fails, so later checks never see an earlier
 * bad value. Help and version are answered before any value is checked. The remaining functions
 * read a finished CliOptions or the mode captions and keep no state.
 */
#include "CliOptions.h"

#include "ArgumentScan.h"
#include "ContextModes.h"
#include "engine/search/SearchRequest.h"
#include "engine/system/Failure.h"
#include "engine/text/Conversions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <array>
#include <limits>
#include <optional>

namespace textquarry::cli {

namespace {

QString description() {
    return QStringLiteral(
        "Prints the lines of text files that contain a search word, with the lines\n"
        "around them that the chosen mode takes, one row per line, exactly as the\n"
        "results list of Textquarry shows them (an empty row after each block).\n"
        "The first operand is the search word unless -w gives it (-w '' matches\n"
        "every non-empty line). No PATH, or \"-\", reads standard input.\n"
        "Rows are written as UTF-8, each ended by a line feed (or NUL with --null).\n"
        "A folder brings every file of its tree, level by level, leaving out names\n"
        "that start with \"~\" and hidden folders; --ext narrows it to *.EXT.\n"
        "A file with a NUL byte in its first 64 KiB (8-bit files, not UTF-16)\n"
        "prints \"PATH: binary file matches\" instead of its rows, unless -a;\n"
        "--json and -o keep every row of it.\n"
        "A file that is missing or cannot be read is named on standard error and\n"
        "the other files are still searched.\n"
        "-o never writes over an input file. \"-o -\" is refused: the rows go to\n"
        "standard output without -o, and a file named \"-\" is written with -o ./-.\n"
        "\n"
        "Text formats (--text windows|linux, or TEXTQUARRY_TEXT for every run):\n"
        "  windows  the default: Windows-1252, or UTF-16 LE when the first byte is\n"
        "           FF or FE; lines end at CR LF only; -o writes Windows-1252 (UTF-16\n"
        "           where a character has no byte) with CR LF.\n"
        "  linux    UTF-8 when the whole file is valid UTF-8 (a leading mark is no\n"
        "           part of the text), else Windows-1252, UTF-16 as above; lines end\n"
        "           at LF, a CR right before it going with the line end; -o writes\n"
        "           UTF-8 with LF. Printed rows are the file's characters as UTF-8.\n"
        "  A file named windows or linux after --text is written ./linux.\n"
        "\n"
        "Exit status: 0 when at least one row was found, 1 when none, 2 on bad\n"
        "usage or when a file or the output could not be handled (the rows of\n"
        "the other files are still written).");
}

// A count for x or y, converted the way the program converts its list texts
// (a fraction goes to the nearest whole number, a half to the even one).
std::optional<qint32> parseCount(const QString& text) {
    // Text that IsNumeric rejects is not a count. A Failure thrown by ToLong for numeric text
    // becomes no count as well, so a bad -x or -y ends as a usage error rather than an exception.
    if (!IsNumeric(text))
        return std::nullopt;
    try {
        return ToLong(text);
    } catch (const Failure&) {
        return std::nullopt;
    }
}

// A number of context lines: a whole number, 0 or more.
std::optional<qint32> parseLines(const QString& text) {
    bool ok = false;
    // Only whole numbers are taken: "1.5" or "two" fail toLongLong, and "-1" or anything past the
    // qint32 range is refused. Surrounding spaces are trimmed first, so " 2 " gives 2.
    const qint64 lines = text.trimmed().toLongLong(&ok);
    if (!ok || lines < 0 || lines > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(lines);
}

// Only the action and the message are set; the options stay at their defaults.
ParsedCommandLine usageError(const QString& message) {
    ParsedCommandLine parsed;
    parsed.action = ParsedCommandLine::Action::UsageError;
    parsed.message = message;
    return parsed;
}

// -B, -A and -C: the mode that takes the lines they ask for, with x and y
// for the variable mode. Returns the problem, if any.
std::optional<QString> readContext(const QCommandLineParser& parser,
                                   const std::array<QCommandLineOption, 3>& flags, bool modeGiven,
                                   CliOptions& options) {
    const auto& [before, after, context] = flags;
    // Without -B, -A or -C the options are left as they are: the mode from -m or its default, and
    // x and y from -x and -y.
    if (!parser.isSet(before) && !parser.isSet(after) && !parser.isSet(context))
        return std::nullopt;
    // Only -x or -y typed on the command line counts here, not their default values.
    if (parser.isSet(QStringLiteral("x")) || parser.isSet(QStringLiteral("y")))
        return QStringLiteral("-x and -y give mode 0's lines; with -A, -B or -C leave them out");
    std::array<qint32, 2> lines{0, 0}; // above, below
    // -C is read first and -B and -A after it, so each of those overrides its own side whatever
    // the command-line order: -C 2 -A 0 gives 2 above and 0 below. The sides value is a bit mask,
    // 1 for above and 2 for below.
    for (const auto& [flag, sides] :
         {std::pair{&context, 3}, std::pair{&before, 1}, std::pair{&after, 2}}) {
        if (!parser.isSet(*flag))
            continue;
        const std::optional<qint32> count = parseLines(parser.value(*flag));
        if (!count)
            return QStringLiteral("-%1 needs a whole number of lines, 0 or more, not \"%2\"")
                .arg(flag->names().constFirst(), parser.value(*flag));
        if (sides & 1)
            lines[0] = *count;
        if (sides & 2)
            lines[1] = *count;
    }
    // With -m given, that index is passed, so the chosen mode has to be that one; otherwise
    // ModeForContext picks the mode.
    const std::optional<int> chosen = ModeForContext(
        lines[0], lines[1], modeGiven ? std::optional<int>(options.modeIndex) : std::nullopt);
    if (!chosen)
        return QStringLiteral("mode %1 does not take %2 line(s) above and %3 below each match; "
                              "the modes and the flags that choose them:%4")
            .arg(options.modeIndex)
            .arg(lines[0])
            .arg(lines[1])
            .arg(ContextModeListing());
    options.modeIndex = *chosen;
    // Only the variable mode keeps the counts as x and y; a fixed mode stands for its window, and
    // x and y keep their -x/-y values.
    if (*chosen == IndexOf(ExtractionMode::LineAndXAboveYBelow)) {
        options.linesAbove = lines[0];
        options.linesBelow = lines[1];
    }
    return std::nullopt;
}

// The results file's name: never "-" (the rows go to standard output
// without -o), and one starting with "-" only when written as --output=-x,
// so that an option after -o is not taken for a file to write.
std::optional<QString> refuseOutputName(const QString& name, bool inLongForm) {
    // An empty name comes from --output= with nothing after it.
    if (name.isEmpty())
        return QStringLiteral("--output needs a file name");
    if (name == QLatin1String("-"))
        return QStringLiteral("-o -: the results file is not written to standard output (without "
                              "-o the rows are printed there); for a file named \"-\" write "
                              "-o ./-");
    // Example: -o -n is refused because -n looks like the line-number flag, while --output=-n
    // writes a file named -n.
    if (name.startsWith(QLatin1Char('-')) && !inLongForm)
        return QStringLiteral("-o %1: a file name that starts with \"-\" looks like an option; "
                              "write -o ./%1 (or --output=%1) for a file of that name")
            .arg(name);
    return std::nullopt;
}

// A null short name gives a long-only option. An empty value name makes a flag, and an empty
// default leaves the option without a default value.
QCommandLineOption option(const char* shortName, const char* longName, const char* help,
                          const char* valueName = "", const char* defaultValue = "") {
    QStringList names;
    if (shortName)
        names << QString::fromLatin1(shortName);
    names << QString::fromLatin1(longName);
    return QCommandLineOption(names, QString::fromUtf8(help), QString::fromLatin1(valueName),
                              QString::fromLatin1(defaultValue));
}

} // namespace

ParsedCommandLine ParseCommandLine(const QStringList& arguments,
                                   const QString& textFromEnvironment) {
    QCommandLineParser parser;
    parser.setApplicationDescription(description());
    // Compacted short options make -in read as -i and -n, which is how ScanArguments reads a group
    // of single-dash letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption word =
        option("w", "word",
               "The search word or characters; every operand is then a path. -w '' matches "
               "every non-empty line.",
               "WORD");
    const QCommandLineOption ignoreCase = option("i", "ignore-case", "Ignore case (the default).");
    const QCommandLineOption matchCase =
        option("c", "match-case", "Match case. Of -i and -c, the last one given counts.");
    const QCommandLineOption mode =
        option("m", "mode",
               "The extraction mode by its index in the mode list, 0 to 11 (default 1).", "N", "1");
    const QCommandLineOption above =
        option("x", "above", "Lines above each match in mode 0 (default 1).", "N", "1");
    const QCommandLineOption below =
        option("y", "below", "Lines below each match in mode 0 (default 1).", "N", "1");
    const QCommandLineOption before =
        option("B", "before-context", "N lines above each match (see -C).", "N");
    const QCommandLineOption after =
        option("A", "after-context", "N lines below each match (see -C).", "N");
    const QCommandLineOption context = option(
        "C", "context",
        "N lines above and below each match; -B and -A set their own side. They choose the "
        "fixed mode with that window (-B 2: mode 3, -C 1: mode 9), else mode 0 with x and y; "
        "with -m, that mode must take them. Not with -x or -y.",
        "N");
    const QCommandLineOption listModes(QStringLiteral("list-modes"),
                                       QStringLiteral("Print the twelve modes with their index."));
    const QCommandLineOption text =
        option("a", "text",
               "Print a binary file's rows instead of \"PATH: binary file matches\" "
               "(--json and -o keep them anyway). --text windows or --text linux (also "
               "--text=linux) chooses the text format instead (see Text formats).");
    // The format option is hidden from the help; --text with a format name reaches it through the
    // rewrite in ScanArguments.
    const QCommandLineOption textFormat = [] {
        QCommandLineOption format(QStringLiteral("text-format"), QString(),
                                  QStringLiteral("FORMAT"));
        format.setFlags(QCommandLineOption::HiddenFromHelp);
        return format;
    }();
    const QCommandLineOption nullEnded =
        option(nullptr, "null",
               "End each row with NUL instead of a line feed (rows may hold line feeds).");
    const QCommandLineOption withFileName =
        option("H", "with-filename", "Put the file's path and a colon before each line row.");
    const QCommandLineOption withLineNumber = option(
        "n", "line-number", "Put the line's number in its file and a colon before each line row.");
    const QCommandLineOption json = option(
        nullptr, "json",
        "Print each row as a JSON object on a line of its own: {\"file\": PATH, \"line\": N, "
        "\"text\": ROW}, \"line\" null for the empty row after a block.");
    const QCommandLineOption colour =
        option(nullptr, "color",
               "Mark the search word and the -H/-n labels in colour: auto (on a terminal, "
               "unless NO_COLOR is set), always or never (default auto; never with --json).",
               "WHEN");
    const QCommandLineOption extension =
        option(nullptr, "ext", "List only *.EXT in folders (\"*\" for every file).", "EXT");
    const QCommandLineOption output = option(
        "o", "output",
        "Write the results file (every row ticked, padded columns) to FILE instead of printing "
        "the rows. Never onto an input file. A name starting with \"-\" is taken only as "
        "--output=-NAME, and \"-\" not at all: ./- writes a file of that name.",
        "FILE");
    const QCommandLineOption jobs = option("j", "jobs",
                                           "Search N files (or stretches of a large file) at "
                                           "once, 1 to 256; 0 (the default) for one per core.",
                                           "N", "0");
    // Every option must be added here, or the parser rejects it as unknown.
    for (const QCommandLineOption* each :
         {&word,  &ignoreCase, &matchCase, &mode,         &above,
          &below, &before,     &after,     &context,      &listModes,
          &text,  &textFormat, &nullEnded, &withFileName, &withLineNumber,
          &json,  &colour,     &extension, &output,       &jobs})
        parser.addOption(*each);
    parser.addPositionalArgument(QStringLiteral("word"),
                                 QStringLiteral("The search word, unless -w gives it."),
                                 QStringLiteral("[--] WORD"));
    parser.addPositionalArgument(
        QStringLiteral("paths"),
        QStringLiteral("Files and folders to search, in order; none, or -, reads standard input."),
        QStringLiteral("[PATH...]"));

    // Each option declared with a value name must appear in this list, or the scan would read its
    // value as an option or operand and misplace the arguments after it. Output, colour and the
    // text pair are passed again for their own rewrites.
    const ArgumentScan scan = ScanArguments(arguments,
                                            {word, mode, above, below, before, after, context,
                                             colour, extension, output, jobs, textFormat},
                                            output, colour, {text, textFormat});
    // The parser reads the rewritten copy, never the arguments as given.
    if (!parser.parse(scan.arguments))
        return usageError(parser.errorText());

    ParsedCommandLine parsed;
    // Help and version win over every value check below, so --help shows the help even beside a
    // bad -m.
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
    // The mode defaults to "1" and must be an index into the mode captions, from 0 up to their
    // count less one.
    options.modeIndex = parser.value(mode).trimmed().toInt(&modeOk);
    if (!modeOk || options.modeIndex < 0 ||
        options.modeIndex >= ExtractState::ModeCaptions().size())
        return usageError(
            QStringLiteral("unknown mode \"%1\"; --list-modes shows the modes 0 to %2")
                .arg(parser.value(mode))
                .arg(ExtractState::ModeCaptions().size() - 1));
    // x and y are checked even when not typed, each starting from its default of "1". They are
    // stored before readContext, which may replace them.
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
    if (const std::optional<QString> problem =
            readContext(parser, {before, after, context}, parser.isSet(mode), options))
        return usageError(*problem);
    bool jobsOk = false;
    options.jobs = parser.value(jobs).trimmed().toInt(&jobsOk);
    // -j 0 asks for one search per core, and 1 to MostJobs is a fixed count; a negative or larger
    // number is refused.
    if (!jobsOk || options.jobs < 0 || options.jobs > MostJobs)
        return usageError(
            QStringLiteral("-j needs a number from 1 to %1, or 0 for one per core, not \"%2\"")
                .arg(MostJobs)
                .arg(parser.value(jobs)));
    // Of -i and -c, the last one given counts.
    for (const QString& name : parser.optionNames()) {
        // optionNames lists the options in the order they were typed, once per use, so "-c -i -c"
        // ends with Match Case on.
        if (matchCase.names().contains(name))
            options.matchCase = true;
        else if (ignoreCase.names().contains(name))
            options.matchCase = false;
    }
    // A bare -a or --text stays this flag, since ScanArguments rewrites --text only when a format
    // name goes with it.
    options.binaryAsText = parser.isSet(text);
    const bool formatGiven = parser.isSet(textFormat);
    // The command line beats the environment: with TEXTQUARRY_TEXT=linux, --text windows still
    // reads windows. An empty environment value leaves the Windows default.
    if (formatGiven || !textFromEnvironment.isEmpty()) {
        const QString name = formatGiven ? parser.value(textFormat) : textFromEnvironment;
        const std::optional<TextFormat> format = TextFormatNamed(name);
        // The message names whichever source gave the bad name.
        if (!format)
            return usageError(
                QStringLiteral("%1 takes windows or linux, not \"%2\"")
                    .arg(formatGiven ? QStringLiteral("--text") : QStringLiteral("TEXTQUARRY_TEXT"),
                         name));
        options.textFormat = *format;
    }
    options.nullTerminated = parser.isSet(nullEnded);
    options.withFileName = parser.isSet(withFileName);
    options.withLineNumber = parser.isSet(withLineNumber);
    options.json = parser.isSet(json);
    // --null would end rows with NUL, which cannot go with one JSON object per line.
    if (options.json && options.nullTerminated)
        return usageError(QStringLiteral("--json prints one object a line; --null does not go "
                                         "with it"));
    // A bare --color already reads auto after the scan. Auto, like no --color at all, keeps
    // ColourWhen::Auto.
    if (parser.isSet(colour)) {
        const QString when = parser.value(colour);
        if (when == QLatin1String("always"))
            options.colourWhen = ColourWhen::Always;
        else if (when == QLatin1String("never"))
            options.colourWhen = ColourWhen::Never;
        else if (when != QLatin1String("auto"))
            return usageError(
                QStringLiteral("--color takes auto, always or never, not \"%1\"").arg(when));
    }
    if (parser.isSet(extension)) {
        options.extension = parser.value(extension);
        // --ext= with nothing after it is refused, since an empty extension stands for every file.
        if (options.extension.isEmpty())
            return usageError(QStringLiteral("--ext needs an extension, for example txt"));
    }
    if (parser.isSet(output)) {
        options.outputPath = parser.value(output);
        // scan.outputInLongForm tells whether the last -o/--output was written with "=", the one
        // form that allows a name starting with "-".
        if (const std::optional<QString> problem =
                refuseOutputName(options.outputPath, scan.outputInLongForm))
            return usageError(*problem);
    }
    // With -w every operand is a path; otherwise the first operand is the word. Only --list-modes
    // may go without any word.
    QStringList operands = parser.positionalArguments();
    if (parser.isSet(word)) {
        options.word = parser.value(word);
    } else if (!operands.isEmpty()) {
        options.word = operands.takeFirst();
    } else if (!parser.isSet(listModes)) {
        return usageError(QStringLiteral("no search word given: textquarry-cli [OPTION]... WORD "
                                         "[PATH]...; --help shows the usage"));
    }
    // No path at all reads standard input, written as "-".
    options.paths = operands.isEmpty() ? QStringList{QStringLiteral("-")} : operands;

    // --list-modes beats extraction even when a word was given.
    parsed.action = parser.isSet(listModes) ? ParsedCommandLine::Action::ListModes
                                            : ParsedCommandLine::Action::Extract;
    return parsed;
}

bool UsesColour(ColourWhen when, bool terminal, const QByteArray& noColour,
                const QByteArray& terminalType) {
    switch (when) {
    case ColourWhen::Always:
        return true;
    case ColourWhen::Never:
        return false;
    case ColourWhen::Auto:
        break;
    }
    // Auto colours only on a terminal where NO_COLOR is unset or empty and the terminal type is
    // not "dumb"; an empty terminal type still gets colour.
    return terminal && noColour.isEmpty() && terminalType != "dumb";
}

SearchRequest RequestOf(const CliOptions& options) {
    // An index that ModeAt does not know falls back to ExtractionMode::EntireLine.
    SearchRequest request{options.word, options.matchCase,
                          ModeAt(options.modeIndex).value_or(ExtractionMode::EntireLine)};
    // x and y reach the request only for the variable mode.
    if (request.mode == ExtractionMode::LineAndXAboveYBelow) {
        request.linesAbove = options.linesAbove;
        request.linesBelow = options.linesBelow;
    }
    request.textFormat = options.textFormat;
    return request;
}

QString FolderPattern(const CliOptions& options) {
    // --ext txt gives "*.txt", and --ext "*" gives "*.*", the same pattern as no --ext.
    return options.extension.isEmpty() ? QStringLiteral("*.*")
                                       : QStringLiteral("*.") + options.extension;
}

QString ModeListing() {
    QString listing;
    const QStringList& captions = ExtractState::ModeCaptions();
    // Each entry is the index, a tab, the caption and a line feed.
    for (qsizetype i = 0; i < captions.size(); ++i)
        listing += QString::number(i) + QLatin1Char('\t') + captions.at(i) + QLatin1Char('\n');
    return listing;
}

} // namespace textquarry::cli
