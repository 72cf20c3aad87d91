// Times the folder walk on a chain of nested folders (one file and one
// subfolder at every level) against `find DIR` on the same tree, for each
// depth asked for. The walk's time must grow with the depth, not with its
// square or cube.
//
//     deep_walk_bench [LEVELS...]        (default: 1000 3000)
//
// The deepest folders of a long chain have paths longer than the system
// takes; the walk names them as unreadable, while find reaches them through
// folder handles. The tree is made through folder handles too, and removed
// with rm, which also reaches below that limit.

#include "engine/walk/FolderWalk.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace textquarry;

namespace {

// A chain "d/d/d/..." of the given depth below root, a file "f.txt" in each.
// Each level is made relative to the handle of the one above, since the full
// paths of the deepest levels are too long for the system.
bool makeChain(const QString& root, int levels) {
    int parent = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; parent >= 0 && level < levels; ++level) {
        const int file = ::mkdirat(parent, "d", 0755) == 0
                             ? ::openat(parent, "d/f.txt", O_WRONLY | O_CREAT, 0644)
                             : -1;
        const int child = file >= 0 ? ::openat(parent, "d", O_RDONLY | O_DIRECTORY) : -1;
        if (file >= 0)
            ::close(file);
        ::close(parent);
        parent = child;
    }
    if (parent < 0)
        return false;
    ::close(parent);
    return true;
}

qint64 timeFind(const QString& root) {
    QElapsedTimer clock;
    clock.start();
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    find.start(QStringLiteral("find"), {root});
    find.waitForFinished(-1);
    return clock.elapsed();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QList<int> depths;
    for (const QString& argument : QCoreApplication::arguments().mid(1))
        depths.append(argument.toInt());
    if (depths.isEmpty())
        depths = {1000, 3000};

    for (const int levels : std::as_const(depths)) {
        QTemporaryDir tree;
        tree.setAutoRemove(false); // removed by rm, which reaches every level
        if (!tree.isValid() || !makeChain(tree.path(), levels)) {
            std::fprintf(stderr, "cannot make a tree of %d levels\n", levels);
            return 1;
        }
        timeFind(tree.path()); // warms the cache for both

        QElapsedTimer clock;
        clock.start();
        AddFolder::UnreadablePaths unreadable;
        QStringList files;
        AddFolder::ForEachTreeFile(tree.path(), QStringLiteral("*"),
                                   [&](const QString& path) { files.append(path); }, {&unreadable});
        const qint64 walkMs = clock.elapsed();
        const qint64 findMs = timeFind(tree.path());
        std::printf("%d levels: walk %lld ms (%lld files, %lld unreadable), find %lld ms "
                    "(%.1fx)\n",
                    levels, static_cast<long long>(walkMs), static_cast<long long>(files.size()),
                    static_cast<long long>(unreadable.size()), static_cast<long long>(findMs),
                    double(walkMs) / double(std::max<qint64>(findMs, 1)));
        for (const AddFolder::UnreadablePath& entry : unreadable.entries())
            std::printf("  unreadable: ...%s: %s\n", qUtf8Printable(entry.path.right(24)),
                        qUtf8Printable(entry.cause));
        std::fflush(stdout);
        QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), tree.path()});
    }
    return 0;
}
