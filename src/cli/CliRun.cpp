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
#include <mutex>
#include <stop_token>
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
    explicit StandardErrorReporter(std::function<void(const QString&)> error)
        : m_error(std::move(error)) {
        FailureReporter::install(this);
    }
    ~StandardErrorReporter() override { FailureReporter::install(nullptr); }
    StandardErrorReporter(const StandardErrorReporter&) = delete;
    StandardErrorReporter& operator=(const StandardErrorReporter&) = delete;

    void reportFailure(const QString& procedure, int line, const QString& description) override {
        m_error(QStringLiteral("%1 (%2, line %3)").arg(description, procedure).arg(line));
        ++m_failures;
    }
    int failures() const { return m_failures; }

private:
    std::function<void(const QString&)> m_error;
    int m_failures = 0;
};

// "path: problem", unless the problem already names the path.
QString DescribeFileFailure(const QString& path, const QString& description) {
    const QString shown = QDir::toNativeSeparators(path);
    return description.contains(shown) ? description : shown + QStringLiteral(": ") + description;
}

// Each file's rows as the tool takes them: printed as the UTF-8 text the
// workers made (with a printer), or handed to a row sink (rows labelled with
// where they came from, or the list the results file is written from). A file
// that fails is named once; the rows it gave before are taken back where that
// can be done (the list), printed rows stay printed, and nothing of the file
// follows its failure.
class ToolFileResults final : public FileResults {
public:
    ToolFileResults(ExtractState::RowSink& rows, std::function<void(const QString&)> error,
                    Utf8Rows* printer = nullptr, RowTable* list = nullptr)
        : m_rows(rows), m_error(std::move(error)), m_printer(printer), m_list(list) {}

    void beginFile(const SearchedFile& file) override {
        if (m_list)
            m_rowsBefore = m_list->itemCount();
        m_rows.beginDocument(file.path);
    }
    void takePart(SearchedPart& part) override {
        if (m_printer)
            m_printer->appendText(part.text, part.textRows);
        else
            part.replayRows(m_rows);
    }
    void endFile(const SearchedFile& file, const std::optional<QString>& failure) override {
        if (!failure)
            return;
        if (m_list)
            m_list->removeItemsFrom(m_rowsBefore + 1);
        m_error(DescribeFileFailure(file.path, *failure));
        m_allRead = false;
    }
    bool allRead() const { return m_allRead; }

private:
    ExtractState::RowSink& m_rows;
    std::function<void(const QString&)> m_error;
    Utf8Rows* m_printer;
    RowTable* m_list;
    int m_rowsBefore = 0;
    bool m_allRead = true;
};

// Searches the files the paths stand for on worker threads, walking folders
// on a thread of their own meanwhile, and hands them whole to `results` in
// order. A path that cannot be walked is named through `error`. When taking
// the results fails (the output is gone), the walk and the search stop before
// the failure goes on. Returns false when something could not be walked.
bool SearchFiles(const CliOptions& options, ToolFileResults& results, bool printsText,
                 const SearchBuffers& settings, const std::function<void(const QString&)>& error) {
    SearchOptions search;
    search.word = options.word;
    search.matchCase = options.matchCase;
    search.window = WindowOf(options);
    // Rows to be printed as they are become text on the searching threads;
    // rows labelled with their lines need them counted.
    if (printsText)
        search.utf8Terminator = options.nullTerminated ? '\0' : '\n';
    search.countLines = options.withLineNumber || options.json;
    ParallelSearch searcher(options.jobs, settings);
    searcher.beginAdding();
    std::atomic<bool> allWalked = true;
    std::stop_source stopWalking;
    std::thread walker([&] {
        const std::stop_token stop = stopWalking.get_token();
        const QString pattern = FolderPattern(options);
        const auto walkFailed = [&](const QString& path, const QString& cause) {
            if (!stop.stop_requested())
                error(DescribeFileFailure(path, cause));
            allWalked = false;
        };
        for (const QString& argument : options.paths) {
            if (stop.stop_requested())
                break;
            try {
                AddFolder::UnreadablePaths unreadable;
                ForEachInputFile(
                    argument, pattern, [&](const QString& path) { searcher.add(path, search); },
                    unreadable, stop);
                for (const AddFolder::UnreadablePath& entry : unreadable.entries())
                    walkFailed(entry.path, entry.cause);
            } catch (const Failure& failure) {
                walkFailed(argument, failure.description());
            } catch (const std::exception& exception) {
                walkFailed(argument, QString::fromUtf8(exception.what()));
            }
        }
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
    const auto error = [&](const QString& message) {
        const std::lock_guard lock(errorLock);
        output.error(message);
    };
    StandardErrorReporter reporter(error);
    SearchBuffers settings;
    settings.files = files;

    if (!options.outputPath.isEmpty()) {
        RowTable list({QStringLiteral("Results")});
        list.setKeepsOrigins(false);
        settings.stretchBytes = KeptRowsStretchBytes;
        settings.heldBytes = KeptRowsHeldBytes;
        ToolFileResults results(list, error, nullptr, &list);
        const bool walked = SearchFiles(options, results, false, settings, error);
        list.setAllChecked(true);
        Main::SaveListviewProperlySpaced(list, options.outputPath);
        return ExitCodeFor(walked && results.allRead() && reporter.failures() == 0,
                           list.itemCount());
    }

    const char terminator = options.nullTerminated ? '\0' : '\n';
    Utf8RowWriter writer(output.rows, terminator);
    try {
        bool allHandled = false;
        if (options.withFileName || options.withLineNumber || options.json) {
            LabelledRows labelled(
                writer, {options.withFileName, options.withLineNumber, options.json}, terminator);
            ToolFileResults results(labelled, error);
            allHandled = SearchFiles(options, results, false, settings, error) && results.allRead();
        } else {
            ToolFileResults results(writer, error, &writer);
            allHandled = SearchFiles(options, results, true, settings, error) && results.allRead();
        }
        writer.finish();
        return ExitCodeFor(allHandled && reporter.failures() == 0, writer.rowCount());
    } catch (const OutputError& failure) {
        error(QStringLiteral("cannot write the rows: %1")
                  .arg(QString::fromStdString(failure.what())));
        return ExitTrouble;
    }
}

} // namespace textquarry::cli
