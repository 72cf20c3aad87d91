// Times Start Extracting in the real windows (offscreen) from the click to the
// results window shown, records the longest stretch without processing
// events, then times saving the rows. With --save-rows N it times saving N
// ticked rows of about 40 characters instead.
//
//     run_bench FILE|FOLDER [--word W] [--mode N] [--match-case] [--no-save] [--again]
//     run_bench --save-rows 2000000

#include "engine/system/BulkMemory.h"
#include "engine/walk/FolderWalk.h"
#include "mainwindow/Form1.h"
#include "results/Form2.h"
#include "results/ResultsWindowLink.h"
#include "services/ListView.h"
#include "services/SaveListview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace textquarry;

namespace {

// Returns the number after a /proc/self/status field such as "VmRSS:" (in kilobytes), so "VmRSS:
// 51234 kB" gives 51234; it gives 0 when the file cannot be opened or the field is absent.
qint64 statusKilobytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Starts a new peak of the resident set from the current size.
void resetPeakMemory() {
    // Writing "5" to clear_refs sets the peak resident size (VmHWM) back to the current size, so a
    // later VmHWM read covers only what follows; if the file will not open, the old peak stays.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The longest time between two ticks of a 1 ms timer: how long the window
// went without processing events.
class GapRecorder {
public:
    // Ticks come only while the event loop runs, so each tick restarts the clock and keeps the
    // largest interval seen; a stretch that blocks events shows as one long interval.
    GapRecorder() {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_sinceTick.restart()); });
    }
    void start() {
        m_longest = 0;
        m_sinceTick.start();
        m_timer.start();
    }
    qint64 stop() {
        m_timer.stop();
        // The time since the last tick counts too, so a blocking stretch that is still going when
        // stop is called is not lost.
        return std::max(m_longest, m_sinceTick.elapsed());
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

// Takes the resident size before, resets the peak, saves, and reports the peak minus that size as
// the memory the save added. The ratio treats each character as one byte: 80 MB above the list for
// 76 MB of text prints about 1.05.
void timeSave(const textquarry::ReportList& list, const QString& path, qint64 textBytes) {
    const qint64 before = statusKilobytes("VmRSS:");
    resetPeakMemory();
    QElapsedTimer clock;
    clock.start();
    Main::SaveListviewProperlySpaced(list, path);
    const qint64 ms = clock.elapsed();
    const qint64 peakAbove = statusKilobytes("VmHWM:") - before;
    std::printf("save: %lld rows in %lld ms, file %lld MB, memory above the list %.1f MB "
                "(%.2f x the rows' %lld MB of 8-bit text)\n",
                static_cast<long long>(list.itemCount()), static_cast<long long>(ms),
                static_cast<long long>(QFile(path).size() >> 20), peakAbove / 1024.0,
                peakAbove * 1024.0 / std::max<qint64>(textBytes, 1),
                static_cast<long long>(textBytes >> 20));
}

// Each row puts its index right-aligned in 8 places before the fixed text, so every row has the
// same length, and textBytes counts its characters. All rows are ticked before the save.
int saveRows(int rows, const QString& path) {
    textquarry::ListView list;
    list.addColumn(QStringLiteral("Results"));
    qint64 textBytes = 0;
    for (int i = 0; i < rows; ++i) {
        const QString row = QStringLiteral("%1 request served for client Zorvan ok").arg(i, 8);
        textBytes += row.size();
        list.appendItem(row);
    }
    list.setAllChecked(true);
    timeSave(list.table(), path, textBytes);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    QApplication app(argc, argv);
    BulkMemory::keepFreedHeapMemory(); // as the program does
    const QStringList args = QApplication::arguments();
    QTemporaryDir out;
    const QString outPath = out.filePath(QStringLiteral("results.txt"));

    // This is checked before the FILE argument, so --save-rows needs no file, only a number after
    // it.
    const qsizetype saveAt = args.indexOf(QStringLiteral("--save-rows"));
    if (saveAt > 0 && saveAt + 1 < args.size())
        return saveRows(args.at(saveAt + 1).toInt(), outPath);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: run_bench FILE [--word W] [--mode N] [--match-case]\n");
        return 2;
    }
    // Gives the argument after the named option. If the option is missing, is the program name, or
    // is the last argument, it gives the fallback.
    const auto option = [&](const char* name, const QString& fallback) {
        const qsizetype at = args.indexOf(QString::fromLatin1(name));
        return at > 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };

    Form1 form;
    textquarry::ResultsWindowLink results(&form);
    form.setResultsWindow(&results);
    form.Form_Load();
    form.show();
    QApplication::processEvents();
    // A folder brings its whole tree, as a dropped folder does.
    QStringList files{args.at(1)};
    // A folder is replaced by the files of its tree that match "*.*". Any other path goes into the
    // list as it is.
    if (QFileInfo(args.at(1)).isDir()) {
        files.clear();
        AddFolder::ForEachTreeFile(args.at(1), QStringLiteral("*.*"),
                                   [&](const QString& path) { files.append(path); });
    }
    for (const QString& file : files)
        form.ListView1->appendItem(file);
    form.Text1->setText(option("--word", QStringLiteral("Zorvan")));
    form.Combo1->setCurrentIndex(option("--mode", QStringLiteral("3")).toInt());
    form.Check1->setChecked(args.contains(QStringLiteral("--match-case")));

    GapRecorder gaps;
    gaps.start();
    QElapsedTimer clock;
    clock.start();
    form.PushButton3_Click();
    const qint64 runMs = clock.elapsed();
    const qint64 longestGap = gaps.stop();
    // Refers to the results window's own list, so the second run's count below is read from the
    // same rows.
    textquarry::ListView& rows = *results.window().ListView1;
    std::printf("run: %d rows in %lld ms, longest time without processing events %lld ms\n",
                rows.itemCount(), static_cast<long long>(runMs),
                static_cast<long long>(longestGap));

    if (args.contains(QStringLiteral("--again"))) {
        // A second run, with the results window already made.
        results.window().PushButton8_Click();
        // The second run starts from a fresh gap record and restarted clock, with the results
        // window already made.
        gaps.start();
        clock.restart();
        form.PushButton3_Click();
        std::printf("again: %d rows in %lld ms, longest time without processing events %lld ms\n",
                    rows.itemCount(), static_cast<long long>(clock.elapsed()),
                    static_cast<long long>(gaps.stop()));
    }
    if (args.contains(QStringLiteral("--no-save")))
        return 0;
    // Rows are numbered from 1 here, and column 1 holds the text. The summed lengths are the
    // characters timeSave compares its peak memory against.
    rows.setAllChecked(true);
    qint64 textBytes = 0;
    for (int r = 1; r <= rows.itemCount(); ++r)
        textBytes += rows.table().cellLength(r, 1);
    timeSave(rows.table(), outPath, textBytes);
    return 0;
}
