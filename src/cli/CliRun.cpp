#include "CliRun.h"

#include "CliOptions.h"
#include "InputFiles.h"
#include "LabelledRows.h"
#include "PathMessages.h"
#include "StandardInput.h"
#include "ToolFileResults.h"
#include "Utf8RowWriter.h"
#include "WordMarks.h"
#include "engine/rows/RowTable.h"
#include "engine/save/ResultsFileWriter.h"
#include "engine/search/ParallelSearch.h"

#include <QDir>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <unistd.h>

namespace textquarry::cli {

namespace {

// When every row is kept to the end, rows found ahead are held twice until
// the list takes them: smaller pieces of work, and less of them ahead, keep
// that small. The list takes rows fast enough that the workers still run.
constexpr qint64 KeptRowsStretchBytes = qint64(1) << 20;
constexpr qsizetype KeptRowsHeldBytes = qsizetype(2) << 20;

using ErrorOutput = std::function<void(const QString&)>;
// Hands the files to search over one by one; false when something could
// not be walked.
using FileSource = std::function<bool(const std::function<void(const QString&)>& take,
                                      const std::stop_token& stop)>;

// What the files are searched for; binary files are told apart only where
// they are printed otherwise.
SearchOptions SearchFor(const CliOptions& options, bool printsText, bool findsBinary) {
    SearchOptions search = SearchOptionsFor(RequestOf(options));
    // Rows to be printed as they are become text on the searching threads;
    // rows labelled with their lines need them counted.
    if (printsText)
        search.utf8Terminator = options.nullTerminated ? '\0' : '\n';
    search.countLines = options.withLineNumber || options.json;
    search.lookForNul = findsBinary;
    return search;
}

// Searches the files on worker threads, taking them from the source on a
// thread of its own meanwhile, and hands them whole to `results` in order.
// When taking the results fails (the output is gone), the source and the
// search stop before the failure goes on. Returns false when something
// could not be walked.
bool SearchFiles(const SearchOptions& search, int jobs, ToolFileResults& results,
                 const SearchBuffers& settings, const FileSource& files) {
    ParallelSearch searcher(jobs, settings);
    searcher.beginAdding();
    std::atomic<bool> allWalked = true;
    std::stop_source stopWalking;
    std::thread walker([&] {
        allWalked = files([&](const QString& path) { searcher.add(path, search); },
                          stopWalking.get_token());
        searcher.endAdding();
    });
    try {
        while (searcher.takeFile(results)) {
        }
    } catch (...) {
        // The output failed: the walk stops adding and ends before the
        // search goes.
        stopWalking.request_stop();
        searcher.dropPending();
        walker.join();
        throw;
    }
    walker.join();
    return allWalked;
}

int ExitCodeFor(bool allHandled, qint64 rows) {
    if (!allHandled)
        return ExitTrouble;
    return rows > 0 ? ExitRowsFound : ExitNoRows;
}

// The files of the command line, walked to the end before any is read, when
// the results file already exists: one of them may be it (the same device
// and inode, through a link or a folder walk too). The first such file is
// named in `clash`.
struct WalkedFiles {
    QStringList files;
    bool allWalked = true;
    std::optional<QString> clash;
};

WalkedFiles WalkBesideOutput(const CliOptions& options, FileOpener& files,
                             const FileIdentity& output, const ErrorOutput& error) {
    WalkedFiles walked;
    std::stop_source stop;
    walked.allWalked = ForEachInput(
        options,
        [&](const QString& path) {
            const FileIdentity input = files.identify(path);
            if (input.kind == output.kind && input.device == output.device &&
                input.inode == output.inode) {
                walked.clash = path;
                stop.request_stop();
            }
            walked.files << path;
        },
        error, stop.get_token());
    return walked;
}

int WriteResultsFile(const CliOptions& options, const ErrorOutput& error, SearchBuffers settings) {
    FileSource source = [&](const auto& take, const std::stop_token& stop) {
        return ForEachInput(options, take, error, stop);
    };
    WalkedFiles walked;
    const FileIdentity output = settings.files->identify(options.outputPath);
    if (output.kind != FileIdentity::Kind::Missing && output.kind != FileIdentity::Kind::Unknown) {
        walked = WalkBesideOutput(options, *settings.files, output, error);
        if (walked.clash) {
            error(QStringLiteral("-o %1 would write over the input file %2; nothing was read "
                                 "or written")
                      .arg(QDir::toNativeSeparators(options.outputPath), ShownPath(*walked.clash)));
            return ExitTrouble;
        }
        source = [&](const auto& take, const std::stop_token& stop) {
            for (qsizetype index = 0; index < walked.files.size() && !stop.stop_requested();
                 ++index)
                take(walked.files.at(index));
            return walked.allWalked;
        };
    }

    RowTable list({QStringLiteral("Results")});
    list.setKeepsOrigins(false);
    settings.stretchBytes = KeptRowsStretchBytes;
    settings.heldBytes = KeptRowsHeldBytes;
    ToolFileResults results({list, nullptr, &list}, error);
    const bool walkedAll =
        SearchFiles(SearchFor(options, false, false), options.jobs, results, settings, source);
    list.setAllChecked(true);
    // The first failure is the cause; what fails after it only follows from
    // it ("Bad file name or number" after a file that could not be made).
    const SaveOutcome saved = WriteResultsFile(list, options.outputPath, {}, options.textFormat);
    if (!saved.written())
        error(PathProblem(options.outputPath, saved.failures.first().cause));
    return ExitCodeFor(walkedAll && results.allRead() && saved.written(), list.itemCount());
}

int PrintRows(const CliOptions& options, const ToolOutput& output, const ErrorOutput& error,
              const SearchBuffers& settings) {
    const FileSource source = [&](const auto& take, const std::stop_token& stop) {
        return ForEachInput(options, take, error, stop);
    };
    const char terminator = options.nullTerminated ? '\0' : '\n';
    Utf8RowWriter writer(output.rows, terminator);
    Utf8Rows* const binaryNotices = options.binaryAsText || options.json ? nullptr : &writer;
    const bool findsBinary = binaryNotices != nullptr;
    const bool colour = options.colour && !options.json;
    try {
        bool allHandled = false;
        if (options.withFileName || options.withLineNumber || options.json || colour) {
            const std::optional<WordMarks> marks =
                colour ? std::optional<WordMarks>(std::in_place, options.word, options.matchCase)
                       : std::nullopt;
            LabelledRows labelled(writer,
                                  {options.withFileName, options.withLineNumber, options.json,
                                   marks ? &*marks : nullptr},
                                  terminator);
            ToolFileResults results({labelled, nullptr, nullptr, binaryNotices, terminator}, error);
            allHandled = SearchFiles(SearchFor(options, false, findsBinary), options.jobs, results,
                                     settings, source) &&
                         results.allRead();
        } else {
            ToolFileResults results({writer, &writer, nullptr, binaryNotices, terminator}, error);
            allHandled = SearchFiles(SearchFor(options, true, findsBinary), options.jobs, results,
                                     settings, source) &&
                         results.allRead();
        }
        writer.finish();
        return ExitCodeFor(allHandled, writer.rowCount());
    } catch (const OutputError& failure) {
        error(QStringLiteral("cannot write the rows: %1")
                  .arg(QString::fromStdString(failure.what())));
        return ExitTrouble;
    }
}

} // namespace

void PrintError(const QString& message) {
    const QByteArray line = QStringLiteral("textquarry-cli: %1\n").arg(message).toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

int RunCommandLine(const CliOptions& options, const ToolOutput& output,
                   const std::shared_ptr<FileOpener>& files) {
    // The walk and the search report from two threads.
    std::mutex errorLock;
    const ErrorOutput error = [&](const QString& message) {
        const std::lock_guard lock(errorLock);
        output.error(message);
    };
    SearchBuffers settings;
    settings.files = std::make_shared<StandardInputFiles>(files, STDIN_FILENO);
    if (!options.outputPath.isEmpty())
        return WriteResultsFile(options, error, settings);
    return PrintRows(options, output, error, settings);
}

} // namespace textquarry::cli
