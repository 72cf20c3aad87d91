// Appends two million rows of about 40 characters to the list view component,
// with a yield point between rows as the extraction run does, shows the list,
// and prints the time taken and the memory the rows cost above an empty
// window. Then times the fast path of a yield point.
//
//     listview_bench [--rows N] [--visible]
//
// --visible shows the window before appending, so that every batch of rows
// is laid out while the rows come in.

#include "services/ListView.h"
#include "services/YieldPoint.h"
#include "support/RowMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>
#include <ctime>

using namespace textquarry;

namespace {

double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// A pool of lines of about 40 characters, as a log or text file has them.
QStringList linePool() {
    static const char* const words[] = {"error",  "found",  "value", "request", "the",
                                        "server", "client", "at",    "line",    "record",
                                        "Zorvan", "ok",     "time",  "user",    "file"};
    QRandomGenerator random(20240101);
    QStringList pool;
    for (int i = 0; i < 4096; ++i) {
        QString line = QStringLiteral("%1 ").arg(random.bounded(100000), 5, 10, QChar(u'0'));
        while (line.size() < 36)
            line += QString::fromLatin1(words[random.bounded(15)]) + u' ';
        line += QString::number(i);
        pool.append(line);
    }
    return pool;
}

void waitForExposed(QWidget& window) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::fprintf(stderr, "window was not exposed\n");
    QCoreApplication::processEvents();
}

// Processor time of the process, which other load on the machine disturbs
// less than the wall clock.
double processorMilliseconds() {
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

double yieldNanoseconds() {
    constexpr long long Calls = 1'000'000'000;
    QElapsedTimer timer;
    timer.start();
    for (long long i = 0; i < Calls; ++i)
        textquarry::yieldPoint();
    return double(timer.nsecsElapsed()) / double(Calls);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    qsizetype rows = 2'000'000;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--rows")); at > 0)
        rows = arguments.value(at + 1).toLongLong();
    const bool visible = arguments.contains(QStringLiteral("--visible"));
    const QStringList pool = linePool();
    qsizetype characters = 0;
    for (const QString& line : pool)
        characters += line.size();

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* list = new textquarry::ListView;
    layout->addWidget(list);
    list->addColumn(QStringLiteral("Results"));
    list->setColumnWidthTwips(1, 7800);
    window.resize(560, 520);
    waitForExposed(window);
    if (!visible)
        window.hide();
    QCoreApplication::processEvents();
    const double emptyWindow = residentMegabytes();

    QElapsedTimer timer;
    timer.start();
    const double processorAtStart = processorMilliseconds();
    for (qsizetype row = 0; row < rows; ++row) {
        list->appendItem(pool.at(row & 4095));
        textquarry::yieldPoint();
    }
    const qint64 appendMs = timer.elapsed();
    waitForExposed(window);
    list->scrollIntoView(list->itemCount());
    QCoreApplication::processEvents();
    const qint64 totalMs = timer.elapsed();
    const double processorMs = processorMilliseconds() - processorAtStart;
    const double filled = residentMegabytes();

    std::printf("rows: %lld of %.1f characters on average, window %s while appending\n",
                static_cast<long long>(list->itemCount()), double(characters) / pool.size(),
                visible ? "shown" : "hidden");
    std::printf("append with yields: %lld ms; shown and scrolled to the end: %lld ms in all "
                "(processor time %.0f ms)\n",
                static_cast<long long>(appendMs), static_cast<long long>(totalMs), processorMs);
    std::printf("memory: empty window %.1f MB, filled %.1f MB, growth %.1f MB "
                "(text buffers %.1f MB)\n",
                emptyWindow, filled, filled - emptyWindow,
                double(textquarry::test::RowMemory::reservedTextBytes(list->table())) /
                    (1024.0 * 1024.0));
    std::printf("yield point fast path: %.2f ns a call\n", yieldNanoseconds());
    return 0;
}
