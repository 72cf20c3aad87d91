#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QStringList>

namespace textquarry::cli {

// What the command line says beyond the values QCommandLineParser reads
// from it: how the results file's name was written.
struct ArgumentScan {
    // The arguments as given, except that a bare "--color" (the option
    // without a value, as other tools take it) reads "--color=auto", and
    // "--text=F", or "--text" followed by "windows" or "linux", reads
    // "--text-format=F" (a bare "--text" stays the flag it was).
    QStringList arguments;
    // The last -o/--output took its value as "--output=VALUE", the one form
    // in which a name starting with "-" is taken for a file.
    bool outputInLongForm = false;
};

// The flag that also takes a text format, and the option that takes it.
struct TextOptions {
    QCommandLineOption flag;
    QCommandLineOption format;
};

// Walks the arguments as the parser reads them (options with values take
// the rest of a short group or the next argument; nothing after "--" is an
// option), knowing which options take a value.
ArgumentScan ScanArguments(const QStringList& arguments,
                           const QList<QCommandLineOption>& optionsWithValues,
                           const QCommandLineOption& output, const QCommandLineOption& colour,
                           const TextOptions& text);

} // namespace textquarry::cli
