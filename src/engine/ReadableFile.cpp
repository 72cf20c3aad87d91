/*
 * Reads a file at given positions and sorts out what a path names before reading it. On Unix the
 * state is a raw descriptor used with pread, so reads never move a shared position; elsewhere a
 * QFile is opened unbuffered and seeked before each read. open or openForReading must come first:
 * each closes whatever was open and records the path that later failure messages name. Every
 * failure goes through fail, which throws Failure as "reason: path".
 */
#include "ReadableFile.h"

#include "DocumentReader.h"
#include "Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace textquarry {

namespace {

// The path is shown with the platform's own separators, so the message names it the way the user
// would write it.
[[noreturn]] void fail(const QString& problem, const QString& path) {
    throwFailure(QStringLiteral("%1: %2").arg(problem, QDir::toNativeSeparators(path)));
}

#if defined(Q_OS_UNIX)
// Reads errno as it stands, so it must be called right after the failing system call, before
// anything else can change errno.
QString systemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}
#endif

} // namespace

ReadableFile::ReadableFile() = default;

ReadableFile::~ReadableFile() {
    close();
}

bool ReadableFile::isOpen() const {
    // On each platform only one of the two is ever set: the descriptor on Unix, the QFile
    // elsewhere.
    return m_handle >= 0 || (m_file && m_file->isOpen());
}

void ReadableFile::close() {
#if defined(Q_OS_UNIX)
    if (m_handle >= 0)
        ::close(m_handle);
#endif
    // Both are reset whatever the platform, so a closed object looks the same everywhere.
    m_handle = -1;
    m_file.reset();
}

void ReadableFile::open(const QString& path) {
    // Any earlier file is closed first, so opening again never leaks a descriptor.
    close();
    m_path = path;
#if defined(Q_OS_UNIX)
    do {
        // O_CLOEXEC keeps the descriptor out of processes started later; an open cut short by a
        // signal (EINTR) is retried.
        m_handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    } while (m_handle < 0 && errno == EINTR);
    if (m_handle < 0)
        fail(systemReason(), path);
#else
    m_file = std::make_unique<QFile>(path);
    if (!m_file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        fail(m_file->errorString(), path);
#endif
}

qint64 ReadableFile::read(qint64 offset, char* out, qint64 count) {
    qint64 done = 0;
#if defined(Q_OS_UNIX)
    // A short read loops for the rest, and 0 means the file ended: asking 100 bytes at offset 950
    // of a 1000-byte file returns 50.
    while (done < count) {
        const ssize_t read =
            ::pread(m_handle, out + done, size_t(count - done), off_t(offset + done));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            fail(systemReason(), m_path);
        if (read == 0)
            break;
        done += read;
    }
#else
    // The seek is skipped when the position already matches, so stretches read one after another
    // cost no seek.
    if (m_file->pos() != offset && !m_file->seek(offset))
        fail(m_file->errorString(), m_path);
    while (done < count) {
        const qint64 read = m_file->read(out + done, count - done);
        if (read < 0)
            fail(m_file->errorString(), m_path);
        if (read == 0)
            break;
        done += read;
    }
#endif
    return done;
}

#if defined(Q_OS_UNIX)

// One open and one look at what was opened: a file searched among thousands
// costs few calls to the system. The open does not wait on a pipe without a
// writer.
OpenedFile ReadableFile::openForReading(const QString& path) {
    OpenedFile opened;
    const QByteArray name = QFile::encodeName(path);
    // An empty path, or one whose encoded name holds a NUL byte, cannot be passed to open, so it
    // reads as Missing, the default kind.
    if (path.isEmpty() || name.contains('\0'))
        return opened;
    int handle = -1;
    do {
        // O_NONBLOCK lets a FIFO with no writer open at once instead of blocking.
        handle = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) {
        // A missing file, or a folder on the way that is missing, reads as
        // empty text; anything else is a reason the path cannot be read.
        if (errno != ENOENT && errno != ENOTDIR) {
            opened.kind = OpenedFile::Kind::Unreadable;
            opened.problem = systemReason();
        }
        return opened;
    }
    struct stat info {};
    // The one fstat tells what was opened; when it fails the handle is closed so nothing leaks.
    if (::fstat(handle, &info) != 0) {
        opened.kind = OpenedFile::Kind::Unreadable;
        opened.problem = systemReason();
        ::close(handle);
        return opened;
    }
    // Only a regular file keeps its handle: the earlier file is closed and this descriptor and
    // path take its place, ready for read.
    if (S_ISREG(info.st_mode)) {
        opened.kind = OpenedFile::Kind::Regular;
        opened.size = qint64(info.st_size);
        close();
        m_path = path;
        m_handle = handle;
        return opened;
    }
    ::close(handle);
    // Everything else is closed at once and only classified; whatever is neither folder nor
    // device, such as a pipe or socket, falls to Stream.
    if (S_ISDIR(info.st_mode))
        opened.kind = OpenedFile::Kind::Folder;
    else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        opened.kind = OpenedFile::Kind::Device;
    else
        opened.kind = OpenedFile::Kind::Stream;
    return opened;
}

#else

OpenedFile ReadableFile::openForReading(const QString& path) {
    OpenedFile opened;
    if (!FileExists(path))
        return opened;
    const QFileInfo info(path);
    if (info.isDir()) {
        opened.kind = OpenedFile::Kind::Folder;
        return opened;
    }
    // Here anything that is neither a folder nor a plain file counts as Stream; this path never
    // reports Device.
    if (!info.isFile()) {
        opened.kind = OpenedFile::Kind::Stream;
        return opened;
    }
    try {
        // open throws Failure when it cannot open the file; the reason is kept as the problem
        // instead of escaping.
        open(path);
    } catch (const Failure& failure) {
        opened.kind = OpenedFile::Kind::Unreadable;
        opened.problem = failure.description();
        return opened;
    }
    opened.kind = OpenedFile::Kind::Regular;
    opened.size = info.size();
    return opened;
}

#endif

} // namespace textquarry
