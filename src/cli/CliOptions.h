#pragma once

#include "engine/search/SearchRequest.h"

#include <QString>
#include <QStringList>

namespace textquarry::cli {

// The tool's exit status.
enum ExitCode : int {
    ExitRowsFound = 0, // at least one row
    ExitNoRows = 1,    // no row at all
    ExitTrouble = 2,   // bad usage, or a file or the output could not be handled
};

// The most files searched at once that -j takes.
inline constexpr int MostJobs = 256;

// When rows are coloured (--color).
enum class ColourWhen { Auto, Always, Never };

// What to extract, from which files, and where the rows go.
struct CliOptions {
    QString word;
    bool matchCase = false;
    int modeIndex = 1; // position in the mode list
    qint32 linesAbove = 1;
    qint32 linesBelow = 1;
    bool nullTerminated = false;
    // Where each printed row came from: the file's path and the line's
    // number before it, or every row as a JSON object.
    bool withFileName = false;
    bool withLineNumber = false;
    bool json = false;
    // A binary file's rows are printed as they are, not as one line that
    // says it matches.
    bool binaryAsText = false;
    // How files are read and the results file written (--text windows|linux,
    // or TEXTQUARRY_TEXT).
    TextFormat textFormat = TextFormat::Windows;
    // The search word and the -H/-n labels marked with colour escapes: as
    // asked for (--color), and as it turned out for this output.
    ColourWhen colourWhen = ColourWhen::Auto;
    bool colour = false;
    int jobs = 0;       // files searched at once; 0 for one per core
    QString extension;  // empty: every file of a folder
    QString outputPath; // empty: rows go to standard output
    QStringList paths;  // "-" for standard input
};

struct ParsedCommandLine {
    enum class Action { Extract, ListModes, ShowHelp, ShowVersion, UsageError };
    Action action = Action::UsageError;
    CliOptions options;
    QString message; // the help text, or the one-line usage error
};

// Reads the arguments (the program name first, as QCoreApplication gives
// them) and the text format the environment sets for every run
// (TEXTQUARRY_TEXT; the command line beats it). Never exits the process; the
// caller acts on the result.
ParsedCommandLine ParseCommandLine(const QStringList& arguments,
                                   const QString& textFromEnvironment = {});

// Whether rows printed to standard output get colours: always or never as
// asked; by default only on a terminal, and not where NO_COLOR is set (to
// anything but the empty text) or the terminal says it is a dumb one.
bool UsesColour(ColourWhen when, bool terminal, const QByteArray& noColour,
                const QByteArray& terminalType);

// What the options ask the search for: the word, Match Case, the mode, x
// and y for the variable mode, and the text format.
SearchRequest RequestOf(const CliOptions& options);

// The file pattern a folder is listed with: "*.EXT" for --ext, else every file.
QString FolderPattern(const CliOptions& options);

// The mode list as --list-modes prints it: "index<TAB>caption" lines.
QString ModeListing();

} // namespace textquarry::cli
