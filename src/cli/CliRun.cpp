#include "CliRun.h"

#include "CliOptions.h"
#include "InputFiles.h"
#include "LabelledRows.h"
#include "Utf8RowWriter.h"
#include "engine/Failure.h"
#include "engine/GuardedProcedure.h"
#include "engine/ParallelSearch.h"
#include "engine/ResultsFileWriter.h"
#include "engine/RowTable.h"

#include <QDir>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

namespace textquarry::cli {

namespace {

// When every row is kept to the end, rows found ahead are held twice until
// the list takes them: smaller pieces of work, and less of them ahead, keep
// that small. The list takes rows fast enough that the workers still run.
constexpr qint64 KeptRowsStretchBytes = qint64(1) << 20;
constexpr qsizetype KeptRowsHeldBytes = qsizetype(2) << 20;

// Guarded procedures (the results file writer) report their failures here.
class StandardErrorReporter final : public FailureReporter {
public:
    StandardErrorReporter() { FailureReporter::install(this); }
    ~StandardErrorReporter() override { FailureReporter::install(nullptr); }
    StandardErrorReporter(const StandardErrorReporter&) = delete;
    StandardErrorReporter& operator=(const StandardErrorReporter&) = delete;

    void reportFailure(const QString& procedure, int line, const QString& description) override {
        PrintError(QStringLiteral("%1 (%2, line %3)").arg(description, procedure).arg(line));
        ++m_failures;
    }
    int failures() const { return m_failures; }

private:
    int m_failures = 0;
};

// "path: problem", unless the problem already names the path.
QString DescribeFileFailure(const QString& path, const QString& description) {
    const QString shown = QDir::toNativeSeparators(path);
    return description.contains(shown) ? description : shown + QStringLiteral(": ") + description;
}

// Searches the files the paths stand for on worker threads, walking folders
// on a thread of their own meanwhile, and hands their rows to the sink in
// order. A path that cannot be walked or a file that cannot be read is named
// on standard error; rows a file gave before it failed are taken back where
// rollBack can (a list), printed rows stay printed. Returns false when
// something could not be read.
bool SearchFiles(const CliOptions& options, ExtractState::RowSink& rows, Utf8Rows* printer,
                 const SearchBuffers& buffers = {}, const std::function<void()>& markFileStart = {},
                 const std::function<void()>& rollBack = {}) {
    SearchOptions search;
    search.word = options.word;
    search.matchCase = options.matchCase;
    search.window = WindowOf(options);
    // Rows to be printed as they are become text on the searching threads;
    // rows labelled with their lines need them counted.
    if (printer)
        search.utf8Terminator = options.nullTerminated ? '\0' : '\n';
    search.countLines = options.withLineNumber || options.json;
    ParallelSearch searcher(options.jobs, buffers);
    searcher.beginAdding();
    std::atomic<bool> allWalked = true;
    std::thread walker([&] {
        const QString pattern = FolderPattern(options);
        for (const QString& argument : options.paths) {
            try {
                AddFolder::UnreadablePaths unreadable;
                ForEachInputFile(
                    argument, pattern, [&](const QString& path) { searcher.add(path, search); },
                    unreadable);
                for (const AddFolder::UnreadablePath& entry : unreadable.entries())
                    PrintError(DescribeFileFailure(entry.path, entry.cause));
                if (!unreadable.isEmpty())
                    allWalked = false;
            } catch (const Failure& failure) {
                PrintError(DescribeFileFailure(argument, failure.description()));
                allWalked = false;
            } catch (const std::exception& exception) {
                PrintError(DescribeFileFailure(argument, QString::fromUtf8(exception.what())));
                allWalked = false;
            }
        }
        searcher.endAdding();
    });
    bool allRead = true;
    try {
        const auto take = [&](const SearchResult& result) {
            if (result.stretch == 0) {
                rows.beginDocument(result.path);
                if (markFileStart)
                    markFileStart();
            }
            if (result.failure) {
                PrintError(DescribeFileFailure(result.path, *result.failure));
                allRead = false;
                if (rollBack)
                    rollBack();
                return;
            }
            if (printer && !result.text.isEmpty())
                printer->appendText(result.text, result.textRows);
            result.replayRows(rows);
        };
        while (std::optional<SearchResult> result = searcher.next()) {
            take(*result);
            searcher.recycle(std::move(*result));
        }
    } catch (...) {
        // The output failed: the walk stops adding and ends before the
        // search goes.
        searcher.dropPending();
        walker.join();
        throw;
    }
    walker.join();
    return allRead && allWalked;
}

int ExitCodeFor(bool allHandled, qint64 rows) {
    if (!allHandled)
        return ExitTrouble;
    return rows > 0 ? ExitRowsFound : ExitNoRows;
}

} // namespace

void PrintError(const QString& message) {
    const QByteArray line = QStringLiteral("textquarry-cli: %1\n").arg(message).toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

int RunCommandLine(const CliOptions& options, QIODevice& standardOutput) {
    StandardErrorReporter reporter;
    bool allHandled = true;

    if (!options.outputPath.isEmpty()) {
        RowTable list({QStringLiteral("Results")});
        list.setKeepsOrigins(false);
        int rowsBeforeFile = 0;
        SearchBuffers buffers;
        buffers.stretchBytes = KeptRowsStretchBytes;
        buffers.heldBytes = KeptRowsHeldBytes;
        allHandled &= SearchFiles(
            options, list, nullptr, buffers, [&] { rowsBeforeFile = list.itemCount(); },
            [&] { list.removeItemsFrom(rowsBeforeFile + 1); });
        list.setAllChecked(true);
        Main::SaveListviewProperlySpaced(list, options.outputPath);
        return ExitCodeFor(allHandled && reporter.failures() == 0, list.itemCount());
    }

    const char terminator = options.nullTerminated ? '\0' : '\n';
    Utf8RowWriter writer(standardOutput, terminator);
    try {
        if (options.withFileName || options.withLineNumber || options.json) {
            LabelledRows labelled(
                writer, {options.withFileName, options.withLineNumber, options.json}, terminator);
            allHandled &= SearchFiles(options, labelled, nullptr);
        } else {
            allHandled &= SearchFiles(options, writer, &writer);
        }
        writer.finish();
        return ExitCodeFor(allHandled && reporter.failures() == 0, writer.rowCount());
    } catch (const OutputError& error) {
        PrintError(
            QStringLiteral("cannot write the rows: %1").arg(QString::fromStdString(error.what())));
        return ExitTrouble;
    }
}

} // namespace textquarry::cli
