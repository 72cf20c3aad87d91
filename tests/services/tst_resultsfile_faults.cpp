// A save that fails on the disk is cancelled: the writer is handed calls that
// fail as a failing device does (a write at a chosen byte, the sync, the
// reservation of room), and the old file stays byte for byte while the
// failure is reported once with its cause. A file that is replaced keeps its
// owner, group, mode and extended attributes.
#include "engine/rows/RowTable.h"
#include "engine/system/DiskCalls.h"
#include "services/SaveListview.h"
#include "support/RecordingReporter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace textquarry;
using textquarry::test::RecordingReporter;

namespace {

enum class Call { None, Write, Sync, Reserve };

// The real calls, one of which fails with a chosen error: a write once the
// file would pass failAt bytes (the bytes before it are written, as a device
// writes up to a bad block), the sync, or the reservation (after reserving
// half, as a file system that runs out of room on the way). With noRoomBeside
// no file can be made beside the target, as in a folder that takes no new
// entries; freeBytes, when set, is the free room the file system reports.
class FailingDisk final : public DiskCalls {
public:
    Call failing = Call::None;
    int error = 0;
    qint64 failAt = 0;
    bool noRoomBeside = false;
    qint64 freeBytes = -1;
    qint64 firstReservation = -1;

    int createBeside(const QString& target, int permissions, QString& madePath,
                     int& descriptor) override {
        if (noRoomBeside)
            return EACCES;
        return DiskCalls::createBeside(target, permissions, madePath, descriptor);
    }
    int write(int descriptor, QByteArrayView bytes) override {
        if (failing == Call::Write && m_written + bytes.size() > failAt) {
            DiskCalls::write(descriptor, bytes.first(std::max<qint64>(failAt - m_written, 0)));
            return error;
        }
        m_written += bytes.size();
        return DiskCalls::write(descriptor, bytes);
    }
    int sync(int descriptor) override {
        return failing == Call::Sync ? error : DiskCalls::sync(descriptor);
    }
    int reserve(int descriptor, qint64 size) override {
        if (firstReservation < 0)
            firstReservation = size;
        if (failing != Call::Reserve)
            return DiskCalls::reserve(descriptor, size);
        if (error != EOPNOTSUPP)
            DiskCalls::reserve(descriptor, size / 2);
        return error;
    }
    int freeSpace(int descriptor, qint64& bytes) override {
        if (freeBytes < 0)
            return DiskCalls::freeSpace(descriptor, bytes);
        bytes = freeBytes;
        return 0;
    }

private:
    qint64 m_written = 0;
};

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void fillTicked(RowTable& list, int rowCount, const QString& text) {
    for (int row = 0; row < rowCount; ++row)
        list.appendItem(text.arg(row, 6));
    list.setAllChecked(true);
}

QString plainRow() {
    return QStringLiteral("row %1 with some words of text in it");
}

} // namespace

Q_DECLARE_METATYPE(Call)

class ResultsFileFaultsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cancelsOnAFailingDisk_data();
    void cancelsOnAFailingDisk();
    void keepsOwnerModeAndAttributes_data();
    void keepsOwnerModeAndAttributes();
};

void ResultsFileFaultsTest::cancelsOnAFailingDisk_data() {
    QTest::addColumn<Call>("failing");
    QTest::addColumn<int>("error");
    QTest::addColumn<qint64>("failAt");
    QTest::addColumn<bool>("noRoomBeside");
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("rowText");
    QTest::addColumn<QList<int>>("reportedLines");
    QTest::addColumn<QString>("cause"); // empty: the new file is written

    const QString ioError = QStringLiteral("Input/output error");
    const QString noSpace = QStringLiteral("No space left on device");
    QTest::newRow("sync fails with EIO") << Call::Sync << EIO << qint64(0) << false << qint64(-1)
                                         << 3 << plainRow() << QList<int>{182} << ioError;
    QTest::newRow("sync fails with ENOSPC")
        << Call::Sync << ENOSPC << qint64(0) << false << qint64(-1) << 3 << plainRow()
        << QList<int>{182} << noSpace;
    QTest::newRow("write fails in the first buffer")
        << Call::Write << EIO << qint64(20) << false << qint64(-1) << 3 << plainRow()
        << QList<int>{180} << ioError;
    QTest::newRow("write fails in a later buffer")
        << Call::Write << ENOSPC << qint64(3 << 19) << false << qint64(-1) << 60000 << plainRow()
        << QList<int>{180} << noSpace;
    QTest::newRow("in place: the reservation runs out of room on the way")
        << Call::Reserve << ENOSPC << qint64(0) << true << qint64(-1) << 300 << plainRow()
        << QList<int>{178, 180} << noSpace;
    QTest::newRow("in place: no reservation, too little free room")
        << Call::Reserve << EOPNOTSUPP << qint64(0) << true << qint64(4096) << 300 << plainRow()
        << QList<int>{178, 180} << noSpace;
    QTest::newRow("in place, reserved: 8-bit, a byte-order mark left out, cut to length")
        << Call::None << 0 << qint64(0) << true << qint64(-1) << 3 << QStringLiteral("\ufeffrow %1")
        << QList<int>{} << QString();
    QTest::newRow("in place, no reservation but room: UTF-16, cut to length")
        << Call::Reserve << EOPNOTSUPP << qint64(0) << true << (qint64(1) << 30) << 3
        << QStringLiteral("\u03a9 row %1") << QList<int>{} << QString();
}

void ResultsFileFaultsTest::cancelsOnAFailingDisk() {
    QFETCH(Call, failing);
    QFETCH(int, error);
    QFETCH(qint64, failAt);
    QFETCH(bool, noRoomBeside);
    QFETCH(qint64, freeBytes);
    QFETCH(int, rows);
    QFETCH(QString, rowText);
    QFETCH(QList<int>, reportedLines);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("results.txt"));
    const QByteArray old = QByteArray("the results saved last time\r\n").repeated(100);
    QVERIFY(writeFile(path, old));
    RowTable list({QStringLiteral("Results")});
    fillTicked(list, rows, rowText);
    // The file a save that succeeds writes, to compare with.
    const QString expectedPath = dir.filePath(QStringLiteral("expected"));
    Main::SaveListviewProperlySpaced(list, expectedPath);
    const QByteArray expected = readAll(expectedPath);
    QVERIFY(QFile::remove(expectedPath));
    FailingDisk disk;
    disk.failing = failing;
    disk.error = error;
    disk.failAt = failAt;
    disk.noRoomBeside = noRoomBeside;
    disk.freeBytes = freeBytes;

    RecordingReporter reporter;
    Main::SaveListviewProperlySpaced(list, path, &disk);

    QCOMPARE(reporter.lines(), reportedLines);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("results.txt")}); // no new file left behind
    if (cause.isEmpty()) {
        QCOMPARE(readAll(path), expected);
        QCOMPARE(disk.firstReservation, qint64(expected.size())); // known before the first byte
        return;
    }
    QCOMPARE(reporter.reports.first().description, cause);
    QCOMPARE(readAll(path), old);
}

void ResultsFileFaultsTest::keepsOwnerModeAndAttributes_data() {
    QTest::addColumn<bool>("otherOwner");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("withAttribute");

    QTest::newRow("another user's file keeps its owner and group") << true << 0640 << false;
    QTest::newRow("the set-group bit of the mode") << false << 02640 << false;
    QTest::newRow("an extended attribute") << false << 0600 << true;
}

void ResultsFileFaultsTest::keepsOwnerModeAndAttributes() {
    QFETCH(bool, otherOwner);
    QFETCH(int, mode);
    QFETCH(bool, withAttribute);
    if (otherOwner && geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("results.txt"));
    const QByteArray name = QFile::encodeName(path);
    QVERIFY(writeFile(path, "old\r\n"));
    const uid_t owner = otherOwner ? 4242 : geteuid();
    const gid_t group = otherOwner ? 4343 : getegid();
    QVERIFY(::chown(name.constData(), owner, group) == 0);
    QVERIFY(::chmod(name.constData(), mode_t(mode)) == 0);
    const QByteArray attribute = "user.textquarry.origin";
    if (withAttribute && ::setxattr(name.constData(), attribute.constData(), "kept", 4, 0) != 0)
        QSKIP("this file system keeps no extended attributes");
    RowTable list({QStringLiteral("Results")});
    fillTicked(list, 3, plainRow());

    RecordingReporter reporter;
    Main::SaveListviewProperlySpaced(list, path);

    QVERIFY(reporter.reports.isEmpty());
    QVERIFY(readAll(path).startsWith("Results"));
    struct stat status {};
    QVERIFY(::stat(name.constData(), &status) == 0);
    QCOMPARE(status.st_uid, owner);
    QCOMPARE(status.st_gid, group);
    QCOMPARE(int(status.st_mode & 07777), mode);
    if (withAttribute) {
        char value[16] = {};
        QCOMPARE(::getxattr(name.constData(), attribute.constData(), value, sizeof value),
                 ssize_t(4));
        QCOMPARE(QByteArray(value), QByteArray("kept"));
    }
}

QTEST_GUILESS_MAIN(ResultsFileFaultsTest)
#include "tst_resultsfile_faults.moc"
