#include "ExtractionRun.h"

#include "RunSearch.h"
#include "engine/search/SearchRequest.h"
#include "engine/system/Failure.h"
#include "engine/text/Conversions.h"
#include "services/GuardedProcedure.h"
#include "services/YieldPoint.h"

#include <array>
#include <new>
#include <optional>

namespace textquarry {
namespace {

// The modes in the order the run tests their captions, with the line numbers
// of the test and of the call. The order differs from the mode list's.
struct ModeTest {
    ExtractionMode mode;
    int testLine;
    int callLine;
};
constexpr std::array<ModeTest, ModeCount> RunModeOrder{{
    {ExtractionMode::EntireLine, 128, 130},
    {ExtractionMode::LineAnd1Above, 132, 134},
    {ExtractionMode::LineAnd2Above, 136, 138},
    {ExtractionMode::LineAnd3Above, 140, 142},
    {ExtractionMode::LineAnd3Above1Below, 144, 146},
    {ExtractionMode::LineAnd1Above1Below, 148, 150},
    {ExtractionMode::LineAnd1Below, 152, 154},
    {ExtractionMode::LineAnd2Below, 156, 158},
    {ExtractionMode::LineAnd3Below, 160, 162},
    {ExtractionMode::LineAndXAboveYBelow, 164, 166},
    {ExtractionMode::FirstLineBelow, 166, 166},
    {ExtractionMode::SecondLineBelow, 166, 166},
}};

// Ends the run here when the user asked to stop it.
void stopWhenAsked(const RunView& view) {
    if (view.stopRequested())
        throw RunStopped();
}

// Appends the extractor's rows to the results list, each after a yield, so a
// failing append is reported on its own line and the next row goes on. Memory
// that runs out is reported once, and the file's rows after it are left out.
class GuardedRowSink : public ExtractState::RowSink {
public:
    GuardedRowSink(GuardedProcedure& proc, RunView& view) : m_proc(proc), m_view(view) {}

    // The list hears of a document with its first row: the results window
    // is made when the first row comes, not before.
    void beginDocument(const QString& path) override { m_pendingDocument = path; }
    void appendRow(QStringView row, qint64 line) override {
        append([&](ExtractState::RowSink& rows) { rows.appendRow(row, line); });
    }
    // Rows of 8-bit files go on as their bytes, which the list keeps as
    // they are.
    void appendWindows1252Row(QByteArrayView row, qint64 line) override {
        append([&](ExtractState::RowSink& rows) { rows.appendWindows1252Row(row, line); });
    }

private:
    ExtractState::RowSink& results() {
        ExtractState::RowSink& rows = m_view.results();
        if (m_pendingDocument) {
            rows.beginDocument(*m_pendingDocument);
            m_pendingDocument.reset();
        }
        return rows;
    }

    template <class Append> void append(Append&& appendTo) {
        if (m_outOfMemory)
            return;
        m_proc.step(178, yieldPoint);
        stopWhenAsked(m_view);
        m_proc.step(180, [&] {
            try {
                appendTo(results());
            } catch (const std::bad_alloc&) {
                m_outOfMemory = true;
                throwFailure("Out of memory");
            }
        });
    }

    GuardedProcedure& m_proc;
    RunView& m_view;
    std::optional<QString> m_pendingDocument;
    bool m_outOfMemory = false;
};

double progressPercent(int file, int count) {
    if (count == 0)
        throwFailure("Division by zero");
    return double(file) / double(count) * 100.0;
}

// Runs the extractor the caption names on the file reached last: the
// request is made of the options as they stand now.
void extractFile(GuardedProcedure& proc, RunView& view, RunSearch& search, bool matchCase) {
    GuardedRowSink sink(proc, view);
    const QStringList& captions = ExtractState::ModeCaptions();
    for (const ModeTest& mode : RunModeOrder) {
        const QString& caption = captions.at(IndexOf(mode.mode));
        if (!proc.test(mode.testLine, [&] { return view.modeCaption() == caption; }))
            continue;
        proc.step(mode.callLine, [&] {
            SearchRequest request{view.searchWord(), matchCase, mode.mode};
            request.textFormat = view.textFormat();
            if (mode.mode == ExtractionMode::LineAndXAboveYBelow) {
                request.linesAbove = ToLong(view.linesAboveText());
                request.linesBelow = ToLong(view.linesBelowText());
            }
            search.deliver(request, sink);
        });
        return;
    }
}

// Lines 106 to 184 for every file of the list, in order.
void extractFiles(GuardedProcedure& proc, RunView& view, long long fileTotal,
                  const SearchBuffers& settings) {
    RunSearch search(view, settings);
    for (int f = 1; f <= fileTotal; ++f) {
        proc.step(106, yieldPoint);
        stopWhenAsked(view);
        // A list emptied or cut short under the run (Clear List) would fail
        // the steps of every file it no longer holds: the first failure is
        // reported, and the run ends there as a finished run.
        const bool listCutShort = f > view.fileCount();
        const auto endsRun = [listCutShort](bool completed) { return listCutShort && !completed; };
        if (endsRun(proc.step(
                108, [&] { view.setProgressValue(progressPercent(f, view.fileCount())); })))
            return;
        proc.step(110, [&] {
            view.setProgressText(QStringLiteral("Please wait.. Processing file %1 of %2")
                                     .arg(f)
                                     .arg(view.fileCount()));
        });
        proc.step(112, [&] { view.setBusyPointer(true); });

        // A file whose path or text cannot be had contributes nothing; nothing
        // of an earlier file is carried over. The file is read and searched on
        // worker threads, a few files ahead of the run.
        QString path;
        if (endsRun(proc.step(114, [&] { path = view.filePath(f); })))
            return;
        proc.step(120, [&] { search.reach(f, path); });

        bool matchCase = true;
        if (proc.test(122, [&] { return !view.matchCase(); }))
            proc.step(124, [&] { matchCase = false; });
        else
            proc.step(126, [&] { matchCase = true; });

        extractFile(proc, view, search, matchCase);
    }
}

} // namespace

void RunExtraction(RunView& view, FailureReporter& reporter, const SearchBuffers& settings) {
    GuardedProcedure proc(QStringLiteral("Quarrier.Form1.PushButton3_Click"), reporter);

    if (proc.leaveIf(102, [&] { return view.fileCount() == 0; })) {
        proc.step(198, [&] { view.showNoFilesMessage(); });
        return;
    }

    const long long fileTotal = proc.loopCount(104, [&] { return view.fileCount(); });
    try {
        extractFiles(proc, view, fileTotal, settings);
    } catch (const RunStopped&) {
        // Stopped by the user: the rows so far stay, and the run ends below.
    }

    proc.step(188, [&] { view.showResultsWindow(); });
    proc.step(190, [&] { view.hideMainWindow(); });
    proc.step(192, [&] { view.setProgressText(QStringLiteral("Progress Bar")); });
    proc.step(194, [&] { view.setProgressValue(0); });
    proc.step(196, [&] { view.setBusyPointer(false); });
}

void RunExtraction(RunView& view) {
    RunExtraction(view, FailureReporter::current());
}

} // namespace textquarry
