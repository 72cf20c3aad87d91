// What saving does to the file that was there: devices and FIFOs are written
// and kept, a failed write keeps the old file byte for byte and names its real
// cause, a folder that takes no new file still gets the file written (but not
// over the old one when the disk is full), a loop of links is reported and
// left alone, and memory that runs out is one failure.
#include "engine/rows/RowTable.h"
#include "services/SaveListview.h"
#include "support/RecordingReporter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace textquarry;
using textquarry::test::RecordingReporter;

namespace {

enum class Target {
    Device,
    Fifo,
    PipeThroughLink,
    FullDisk,
    FullDiskNoNewEntries,
    NoNewEntries,
    LinkLoop,
    OutOfMemory
};

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool runs(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Mounts a small tmpfs at a new folder in dir; false when none can be had.
bool mountSmall(const QString& folder, const QString& options) {
    return QDir().mkpath(folder) &&
           runs(QStringLiteral("mount"),
                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options,
                 QStringLiteral("tmpfs"), folder});
}

// A list whose rows run out of memory from the second row on.
class MemoryHungryList final : public RowTable {
public:
    MemoryHungryList() : RowTable({QStringLiteral("Results")}) {}
    qsizetype appendCellTo(int position, int column, CellTextOut& text) const override {
        if (position >= 2)
            throw std::bad_alloc();
        return RowTable::appendCellTo(position, column, text);
    }
};

// A list of about rowCount times 40 characters, every row ticked.
void fillTicked(RowTable& list, int rowCount) {
    for (int row = 0; row < rowCount; ++row)
        list.appendItem(QStringLiteral("row %1 with some words of text in it").arg(row, 6));
    list.setAllChecked(true);
}

} // namespace

Q_DECLARE_METATYPE(Target)

class ResultsFileSafetyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsWhatWasThere_data();
    void keepsWhatWasThere();
};

void ResultsFileSafetyTest::keepsWhatWasThere_data() {
    QTest::addColumn<Target>("target");
    QTest::addColumn<QList<int>>("reportedLines");
    QTest::addColumn<QString>("cause");

    QTest::newRow("character device is written, not replaced")
        << Target::Device << QList<int>{} << QString();
    QTest::newRow("FIFO is written, not replaced") << Target::Fifo << QList<int>{} << QString();
    QTest::newRow("pipe reached through a link that names no path is written")
        << Target::PipeThroughLink << QList<int>{} << QString();
    QTest::newRow("full disk keeps the old file and says why")
        << Target::FullDisk << QList<int>{180} << QStringLiteral("No space left on device");
    QTest::newRow("full disk where no new file can be made keeps the old file")
        << Target::FullDiskNoNewEntries << QList<int>{178, 180}
        << QStringLiteral("No space left on device");
    QTest::newRow("folder that takes no new file: the file is written in place")
        << Target::NoNewEntries << QList<int>{} << QString();
    QTest::newRow("loop of links is reported and left as it is")
        << Target::LinkLoop << QList<int>{178, 180}
        << QStringLiteral("Too many levels of symbolic links");
    QTest::newRow("memory running out is one failure and keeps the old file")
        << Target::OutOfMemory << QList<int>{180} << QStringLiteral("Out of memory");
}

void ResultsFileSafetyTest::keepsWhatWasThere() {
    QFETCH(Target, target);
    QFETCH(QList<int>, reportedLines);
    QFETCH(QString, cause);
    const bool root = geteuid() == 0;
    QTemporaryDir dir;
    const QByteArray old = "the results saved last time\r\n";
    QString path = dir.filePath(QStringLiteral("results.txt"));
    MemoryHungryList hungry;
    RowTable plain({QStringLiteral("Results")});
    const RowTable* list = &plain;
    int fifoReader = -1;
    const QString loopPartner = dir.filePath(QStringLiteral("loop.txt"));
    int writeEnd = -1;
    QString cleanUp; // a mount point or a locked folder to undo

    switch (target) {
    case Target::Device:
        if (!root)
            QSKIP("making a device node needs root");
        // The null device's numbers: what is written vanishes.
        QVERIFY(::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0);
        fillTicked(plain, 3);
        break;
    case Target::Fifo:
        // The reading end is open before the save, so opening the FIFO for
        // writing does not wait; the few rows fit in the pipe's buffer.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        fifoReader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(fifoReader >= 0);
        fillTicked(plain, 3);
        break;
    case Target::PipeThroughLink: {
        // A link to the pipe's own descriptor, as /dev/stdout is one on a
        // pipe: its target is no path that can be opened or replaced.
        int ends[2];
        QVERIFY(::pipe2(ends, O_NONBLOCK) == 0);
        fifoReader = ends[0];
        writeEnd = ends[1];
        QVERIFY(QFile::link(QStringLiteral("/proc/self/fd/%1").arg(writeEnd), path));
        fillTicked(plain, 3);
        break;
    }
    case Target::FullDisk:
    case Target::FullDiskNoNewEntries: {
        if (!root)
            QSKIP("mounting a small file system needs root");
        // Without new entries the file system has room for its root folder
        // and the old file alone.
        const QString small = dir.filePath(QStringLiteral("small"));
        if (!mountSmall(small, target == Target::FullDisk ? QStringLiteral("size=64k")
                                                          : QStringLiteral("size=64k,nr_inodes=2")))
            QSKIP("no tmpfs can be mounted here");
        cleanUp = small;
        path = small + QStringLiteral("/results.txt");
        QVERIFY(writeFile(path, old));
        fillTicked(plain, 20000); // some 800 kB, far more than fits
        break;
    }
    case Target::NoNewEntries: {
        QVERIFY(writeFile(path, old));
        fillTicked(plain, 3);
        const QString folder = dir.path();
        if (root) {
            if (!runs(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}))
                QSKIP("this file system cannot lock a folder");
        } else {
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        cleanUp = folder;
        break;
    }
    case Target::LinkLoop:
        QVERIFY(QFile::link(loopPartner, path));
        QVERIFY(QFile::link(path, loopPartner));
        fillTicked(plain, 3);
        break;
    case Target::OutOfMemory:
        QVERIFY(writeFile(path, old));
        fillTicked(hungry, 3);
        list = &hungry;
        break;
    }

    RecordingReporter reporter;
    Main::SaveListviewProperlySpaced(*list, path);
    if (writeEnd >= 0)
        ::close(writeEnd);
    QByteArray received(4096, '\0');
    if (fifoReader >= 0) {
        const ssize_t count = ::read(fifoReader, received.data(), size_t(received.size()));
        received.truncate(count > 0 ? count : 0);
        ::close(fifoReader);
    }

    if (target == Target::FullDisk || target == Target::FullDiskNoNewEntries) {
        const QStringList left = QDir(cleanUp).entryList(QDir::Files | QDir::Hidden);
        const QByteArray kept = readAll(path);
        runs(QStringLiteral("umount"), {cleanUp});
        QCOMPARE(kept, old);
        QCOMPARE(left, QStringList{QStringLiteral("results.txt")}); // no temporary file left
    } else if (target == Target::NoNewEntries) {
        if (root)
            runs(QStringLiteral("chattr"), {QStringLiteral("-i"), cleanUp});
        else
            QFile::setPermissions(cleanUp, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner);
    }

    QCOMPARE(reporter.lines(), reportedLines);
    if (!cause.isEmpty())
        QCOMPARE(reporter.reports.first().description, cause);
    switch (target) {
    case Target::Device:
    case Target::Fifo: {
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &info) == 0);
        QVERIFY(target == Target::Device ? S_ISCHR(info.st_mode) : S_ISFIFO(info.st_mode));
        if (target == Target::Fifo)
            QVERIFY(received.startsWith("Results"));
        break;
    }
    case Target::PipeThroughLink:
        QVERIFY(QFileInfo(path).isSymLink());
        QVERIFY(received.startsWith("Results"));
        break;
    case Target::LinkLoop:
        QCOMPARE(QFile::symLinkTarget(path), loopPartner);
        QCOMPARE(QFile::symLinkTarget(loopPartner), path);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("loop.txt"), QStringLiteral("results.txt")}));
        break;
    case Target::NoNewEntries:
        QVERIFY(readAll(path).startsWith("Results"));
        break;
    case Target::OutOfMemory:
        QCOMPARE(readAll(path), old);
        break;
    case Target::FullDisk:
    case Target::FullDiskNoNewEntries:
        break;
    }
}

QTEST_GUILESS_MAIN(ResultsFileSafetyTest)
#include "tst_resultsfile_safety.moc"
