// Times "Add All Text File(s) In Folder" with the answer "*" on a generated
// tree (20,000 files in 500 folders by default) against `find DIR -type f` in
// the same run, with the longest stretch the window went without processing
// events; and the time from the program's start to the main window's first
// paint.
//
//     folder_bench [--files N] [--folders N]

#include "mainwindow/Form1.h"
#include "services/ListView.h"
#include "support/ScriptedPlatform.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

using namespace textquarry;

namespace {

// Seconds since the process started, from the kernel's own record.
double secondsSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double started = fields.value(19).toDouble() / double(sysconf(_SC_CLK_TCK));
    return uptime.readAll().split(' ').first().toDouble() - started;
}

// Reports the first paint of a window.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && seconds < 0)
            seconds = secondsSinceProcessStart();
        return false;
    }
    double seconds = -1;
};

void makeTree(const QString& root, int files, int folders) {
    QDir dir(root);
    for (int f = 0; f < folders; ++f) {
        // Three levels: a/b/c, so the walk goes level by level.
        const QString folder = QStringLiteral("d%1/e%2/f%3").arg(f % 10).arg(f % 50).arg(f);
        dir.mkpath(folder);
        for (int i = f; i < files; i += folders) {
            QFile file(root + u'/' + folder + QStringLiteral("/file%1.txt").arg(i));
            if (file.open(QIODevice::WriteOnly))
                file.write("x\r\n");
        }
    }
}

qint64 timeFind(const QString& root) {
    QElapsedTimer clock;
    clock.start();
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    find.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f")});
    find.waitForFinished(-1);
    return clock.elapsed();
}

} // namespace

int main(int argc, char* argv[]) {
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const auto option = [&](const char* name, int fallback) {
        const qsizetype at = args.indexOf(QString::fromLatin1(name));
        return at > 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
    };

    textquarry::test::ScriptedScope scope;
    FirstPaint paint;
    Form1 form;
    form.installEventFilter(&paint);
    form.Form_Load();
    form.show();
    while (paint.seconds < 0)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("start to first paint: %.0f ms\n", paint.seconds * 1000);

    QTemporaryDir tree;
    makeTree(tree.path(), option("--files", 20000), option("--folders", 500));
    timeFind(tree.path()); // warm the cache for both

    QTimer ticks;
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QObject::connect(&ticks, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    for (int round = 0; round < 3; ++round) {
        form.ListView1->clearItems();
        scope.platform().answerInput(QStringLiteral("*"));
        scope.platform().answerFolder(tree.path());
        longestGap = 0;
        sinceTick.start();
        ticks.start(1);
        QElapsedTimer clock;
        clock.start();
        form.PushButton1_Click();
        const qint64 addMs = clock.elapsed();
        ticks.stop();
        const qint64 findMs = timeFind(tree.path());
        std::printf("folder add: %d rows in %lld ms, find %lld ms (%.1fx), longest time without "
                    "processing events %lld ms\n",
                    form.ListView1->itemCount(), static_cast<long long>(addMs),
                    static_cast<long long>(findMs),
                    double(addMs) / double(std::max<qint64>(findMs, 1)),
                    static_cast<long long>(longestGap));
    }
    return 0;
}
