// Shows rows of a given length in the list view component and times what the
// window does with them: the first paint after the rows are shown, a repaint
// of the rows' area, and asking the model for the text it shows. Prints the
// memory the rows cost above an empty window.
//
//     longrow_bench --length N [--rows K] [--wide]
//
// N characters a row (default 3,000,000), K such rows among short ones
// (default 3); --wide makes them characters Windows-1252 has no byte for.
// Run it with QT_QPA_PLATFORM=offscreen to measure without a display.

#include "services/ListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>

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

double milliseconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const auto option = [&](const char* name, qsizetype fallback) {
        const qsizetype at = arguments.indexOf(QString::fromLatin1(name));
        return at > 0 ? arguments.value(at + 1).toLongLong() : fallback;
    };
    const qsizetype length = option("--length", 3'000'000);
    const qsizetype longRows = option("--rows", 3);
    const bool wide = arguments.contains(QStringLiteral("--wide"));

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* list = new ListView;
    layout->addWidget(list);
    list->addColumn(QStringLiteral("Results"));
    list->setColumnWidthTwips(1, 7800);
    list->setCheckBoxes(true);
    window.resize(560, 520);
    const double emptyWindow = residentMegabytes();

    QString row(length, wide ? QChar(0x4e2d) : QChar(u'x'));
    for (qsizetype at = 0; at < length; at += 97)
        row[at] = u' ';
    for (qsizetype index = 0; index < longRows; ++index) {
        list->appendItem(QStringLiteral("a short row before"));
        list->appendItem(row);
    }
    list->appendItem(QStringLiteral("a short row after"));
    row = QString();
    list->flushAppends();

    QElapsedTimer timer;
    timer.start();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::fprintf(stderr, "window was not exposed\n");
    QCoreApplication::processEvents();
    const double firstPaint = milliseconds(timer);

    constexpr int Repaints = 5;
    timer.restart();
    for (int repaint = 0; repaint < Repaints; ++repaint)
        list->viewport()->repaint();
    const double repaintEach = milliseconds(timer) / Repaints;

    timer.restart();
    const QString shown = list->model()->index(1, 0).data().toString();
    const double shownText = milliseconds(timer);

    std::printf("%lld rows of %lld %s characters among short ones\n",
                static_cast<long long>(longRows), static_cast<long long>(length),
                wide ? "wide" : "8-bit");
    std::printf("first paint %.1f ms, repaint %.1f ms, shown text %.2f ms (%lld characters)\n",
                firstPaint, repaintEach, shownText, static_cast<long long>(shown.size()));
    std::printf("memory: %.1f MB above the empty window\n", residentMegabytes() - emptyWindow);
    return 0;
}
