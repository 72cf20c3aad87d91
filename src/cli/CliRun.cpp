#include "CliRun.h"

#include "CliOptions.h"
#include "InputFiles.h"
#include "Utf8RowWriter.h"
#include "engine/DocumentReader.h"
#include "engine/Failure.h"
#include "engine/GuardedProcedure.h"
#include "engine/ResultsFileWriter.h"
#include "engine/RowTable.h"

#include <QDir>
#include <cstdio>

namespace textquarry::cli {

namespace {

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

// Reads every file the paths stand for, in order, and hands each document to
// extract. Returns false when some path could not be read; the others are
// still extracted.
template <class Extract> bool ExtractFiles(const CliOptions& options, Extract&& extract) {
    const QString pattern = FolderPattern(options);
    bool allRead = true;
    for (const QString& argument : options.paths) {
        QStringList files;
        try {
            files = InputFilesOf(argument, pattern);
        } catch (const Failure& failure) {
            PrintError(DescribeFileFailure(argument, failure.description()));
            allRead = false;
        }
        for (const QString& path : files) {
            try {
                extract(ReadDocument(path));
            } catch (const Failure& failure) {
                PrintError(DescribeFileFailure(path, failure.description()));
                allRead = false;
            } catch (const std::bad_alloc&) {
                PrintError(
                    DescribeFileFailure(path, QStringLiteral("not enough memory to read it")));
                allRead = false;
            }
        }
    }
    return allRead;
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
    const ExtractState::ExtractionWindow window = WindowOf(options);

    if (!options.outputPath.isEmpty()) {
        RowTable list({QStringLiteral("Results")});
        const bool allRead = ExtractFiles(options, [&](const Document& document) {
            ExtractState::ExtractRows(document, window, options.word, options.matchCase, list);
        });
        list.setAllChecked(true);
        Main::SaveListviewProperlySpaced(list, options.outputPath);
        return ExitCodeFor(allRead && reporter.failures() == 0, list.itemCount());
    }

    Utf8RowWriter writer(standardOutput, options.nullTerminated ? '\0' : '\n');
    try {
        const bool allRead = ExtractFiles(options, [&](const Document& document) {
            ExtractState::ExtractRows(document, window, options.word, options.matchCase, writer);
        });
        writer.finish();
        return ExitCodeFor(allRead && reporter.failures() == 0, writer.rowCount());
    } catch (const OutputError& error) {
        PrintError(
            QStringLiteral("cannot write the rows: %1").arg(QString::fromStdString(error.what())));
        return ExitTrouble;
    }
}

} // namespace textquarry::cli
