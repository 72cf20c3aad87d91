/*
 * Rewrites the command line before QCommandLineParser sees it, and notes how the results file's
 * name was written. ScanArguments copies the arguments and walks the copy once. It skips each
 * option's value as the parser would, so a value is never read as an option. Long options are
 * matched by the text between "--" and any "=", and a run of single-dash letters is read as a
 * group of short options. The rewrites replace or drop entries in the copy, so the index keeps
 * pointing at the next argument to read.
 */
#include "ArgumentScan.h"

#include "engine/text/TextFormat.h"

namespace textquarry::cli {

ArgumentScan ScanArguments(const QStringList& arguments,
                           const QList<QCommandLineOption>& optionsWithValues,
                           const QCommandLineOption& output, const QCommandLineOption& colour,
                           const TextOptions& text) {
    QStringList valueNames;
    for (const QCommandLineOption& option : optionsWithValues)
        valueNames += option.names();
    const QStringList outputNames = output.names();
    const QStringList colourNames = colour.names();
    const QString formatOption = QStringLiteral("--") + text.format.names().constFirst() + u'=';

    ArgumentScan scan;
    scan.arguments = arguments;
    // The first argument is the program.
    for (qsizetype index = 1; index < scan.arguments.size(); ++index) {
        const QString& argument = scan.arguments.at(index);
        if (argument == QLatin1String("--"))
            break;
        if (argument.startsWith(QLatin1String("--"))) {
            const qsizetype equals = argument.indexOf(QLatin1Char('='));
            // Example: "--color=always" has its "=" at 7, giving mid(2, 5) = "color"; with no "=",
            // mid(2, -1) takes the rest.
            const QString name = argument.mid(2, equals < 0 ? -1 : equals - 2);
            // A bare colour option is not given the next argument as its value, so "--color file"
            // keeps file as an operand.
            if (equals < 0 && colourNames.contains(name)) {
                scan.arguments[index] = argument + QStringLiteral("=auto");
                continue;
            }
            if (text.flag.names().contains(name)) {
                if (equals >= 0) {
                    scan.arguments[index] = formatOption + argument.mid(equals + 1);
                } else if (index + 1 < scan.arguments.size() &&
                           TextFormatNamed(scan.arguments.at(index + 1)) &&
                           scan.arguments.at(index + 1).isLower()) {
                    // Only a lowercase format name right after the flag is joined to it and
                    // removed from the copy; anything else stays an operand, and the flag keeps
                    // its plain meaning.
                    scan.arguments[index] = formatOption + scan.arguments.at(index + 1);
                    scan.arguments.removeAt(index + 1);
                }
                continue;
            }
            if (outputNames.contains(name))
                scan.outputInLongForm = equals >= 0;
            if (equals < 0 && valueNames.contains(name))
                ++index; // the value
            continue;
        }
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() < 2)
            continue; // a word, a path, or "-"
        // A group of short options: the first that takes a value takes the
        // rest of the group, or the next argument when it ends the group.
        for (qsizetype at = 1; at < argument.size(); ++at) {
            const QString name = argument.mid(at, 1);
            if (!valueNames.contains(name))
                continue;
            if (outputNames.contains(name))
                scan.outputInLongForm = false;
            // When the valued letter ends the group, as in "-io FILE", the next argument is its
            // value; in "-ioFILE" the value is inside the group.
            if (at + 1 == argument.size())
                ++index;
            break;
        }
    }
    return scan;
}

} // namespace textquarry::cli
