// What saving does to the file that was there: devices and FIFOs are written
// and kept, a failed write keeps the old file byte for byte and names its real
// cause, a folder that takes no new file still gets the file written, and
// memory that runs out is one failure.
#include "engine/ResultsFileWriter.h"
#include "engine/RowTable.h"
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

// Each value sets up one kind of save: to a device node, to a FIFO, to a file on a small file
// system, to a file in a folder that takes no new entries, or from a list that throws while its
// cells are read.
enum class Target { Device, Fifo, FullDisk, NoNewEntries, OutOfMemory };

QByteArray readAll(const QString& path) {
    QFile file(path);
    // The marker stands for a file that cannot be opened, so it never equals the old contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // True only if the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool runs(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // Waits up to ten seconds. A program that does not start, times out, crashes or exits nonzero
    // counts as false, so the setup skips the case instead of failing.
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A list whose rows run out of memory from the second row on.
class MemoryHungryList final : public RowTable {
public:
    MemoryHungryList() : RowTable({QStringLiteral("Results")}) {}
    qsizetype appendCellTo(int position, int column, ResultsText& text) const override {
        // Rows from position 2 on throw, so the save meets the failure part way through the list.
        if (position >= 2)
            throw std::bad_alloc();
        return RowTable::appendCellTo(position, column, text);
    }
};

// A list of about rowCount times 40 characters, every row ticked.
void fillTicked(RowTable& list, int rowCount) {
    // The number is padded to six places, so each row is 4 + 6 + 30 = 40 characters, as in "row
    // 0 with some words of text in it".
    for (int row = 0; row < rowCount; ++row)
        list.appendItem(QStringLiteral("row %1 with some words of text in it").arg(row, 6));
    list.setAllChecked(true);
}

} // namespace

// Lets Target travel through addColumn and QFETCH.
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
    QTest::newRow("full disk keeps the old file and says why")
        << Target::FullDisk << QList<int>{180} << QStringLiteral("No space left on device");
    QTest::newRow("folder that takes no new file: the file is written in place")
        << Target::NoNewEntries << QList<int>{} << QString();
    QTest::newRow("memory running out is one failure and keeps the old file")
        << Target::OutOfMemory << QList<int>{180} << QStringLiteral("Out of memory");
}

void ResultsFileSafetyTest::keepsWhatWasThere() {
    QFETCH(Target, target);
    QFETCH(QList<int>, reportedLines);
    QFETCH(QString, cause);
    // Root is not held back by permission bits, so the device and small file system cases need
    // root, and the locked folder needs a different lock for it.
    const bool root = geteuid() == 0;
    QTemporaryDir dir;
    const QByteArray old = "the results saved last time\r\n";
    QString path = dir.filePath(QStringLiteral("results.txt"));
    MemoryHungryList hungry;
    RowTable plain({QStringLiteral("Results")});
    const RowTable* list = &plain;
    int fifoReader = -1;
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
        // O_NONBLOCK lets the read end open without waiting for a writer.
        fifoReader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(fifoReader >= 0);
        fillTicked(plain, 3);
        break;
    case Target::FullDisk: {
        if (!root)
            QSKIP("mounting a small file system needs root");
        const QString small = dir.filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(small));
        if (!runs(QStringLiteral("mount"),
                  {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                   QStringLiteral("size=64k"), QStringLiteral("tmpfs"), small}))
            QSKIP("no tmpfs can be mounted here");
        cleanUp = small;
        // The save target moves inside the 64 KiB file system.
        path = small + QStringLiteral("/results.txt");
        QVERIFY(writeFile(path, old));
        fillTicked(plain, 20000); // some 800 kB, far more than fits
        break;
    }
    case Target::NoNewEntries: {
        QVERIFY(writeFile(path, old));
        fillTicked(plain, 3);
        const QString folder = dir.path();
        // Root gets the immutable attribute; other users lose the folder's write permission, which
        // blocks new entries while the existing file stays writable.
        if (root) {
            if (!runs(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}))
                QSKIP("this file system cannot lock a folder");
        } else {
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        cleanUp = folder;
        break;
    }
    case Target::OutOfMemory:
        QVERIFY(writeFile(path, old));
        fillTicked(hungry, 3);
        list = &hungry;
        break;
    }

    RecordingReporter reporter;
    Main::SaveListviewProperlySpaced(*list, path);
    // One non-blocking read of up to 4,096 bytes; a read that gets nothing or fails leaves an
    // empty buffer.
    QByteArray received(4096, '\0');
    if (fifoReader >= 0) {
        const ssize_t count = ::read(fifoReader, received.data(), size_t(received.size()));
        received.truncate(count > 0 ? count : 0);
        ::close(fifoReader);
    }

    if (target == Target::FullDisk) {
        // The listing and the file are read before unmounting, since afterwards the path no longer
        // reaches the small file system. Unmounting comes before the QCOMPARE calls, which return
        // early on failure.
        const QStringList left = QDir(cleanUp).entryList(QDir::Files | QDir::Hidden);
        const QByteArray kept = readAll(path);
        runs(QStringLiteral("umount"), {cleanUp});
        QCOMPARE(kept, old);
        QCOMPARE(left, QStringList{QStringLiteral("results.txt")}); // no temporary file left
    } else if (target == Target::NoNewEntries) {
        // The folder gets its write permission or attribute back, so the temporary folder can be
        // removed.
        if (root)
            runs(QStringLiteral("chattr"), {QStringLiteral("-i"), cleanUp});
        else
            QFile::setPermissions(cleanUp, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner);
    }

    QCOMPARE(reporter.lines(), reportedLines);
    // Only the first report's cause is compared.
    if (!cause.isEmpty())
        QCOMPARE(reporter.reports.first().description, cause);
    switch (target) {
    case Target::Device:
    case Target::Fifo: {
        struct stat info {};
        // The node at the path must still be the device or the FIFO, not a regular file put in its
        // place.
        QVERIFY(::stat(QFile::encodeName(path).constData(), &info) == 0);
        QVERIFY(target == Target::Device ? S_ISCHR(info.st_mode) : S_ISFIFO(info.st_mode));
        if (target == Target::Fifo)
            QVERIFY(received.startsWith("Results"));
        break;
    }
    case Target::NoNewEntries:
        QVERIFY(readAll(path).startsWith("Results"));
        break;
    case Target::OutOfMemory:
        // The old bytes must be untouched after the failed save.
        QCOMPARE(readAll(path), old);
        break;
    // Already checked before unmounting.
    case Target::FullDisk:
        break;
    }
}

QTEST_GUILESS_MAIN(ResultsFileSafetyTest)
#include "tst_resultsfile_safety.moc"
