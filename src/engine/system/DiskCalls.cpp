#include "DiskCalls.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace textquarry {

namespace {

// Names tried before giving up on a folder where every one is taken.
constexpr int NamesTried = 64;
// The target's name is shortened in the new file's name, so that a long one
// still leaves room for the dot and the random part.
constexpr int NameCharactersKept = 40;

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// The result of a call that sets errno on failure.
int outcome(int result) {
    return result < 0 ? errno : 0;
}

template <class Call> int retryInterrupted(Call&& call) {
    int result = 0;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return outcome(result);
}

QString randomPart() {
    static constexpr char Letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString part;
    for (int i = 0; i < 8; ++i)
        part += QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)]);
    return part;
}

// Copies every extended attribute the process can read from one file to the
// other; one that cannot be set there is left out.
void copyAttributes(int from, int to) {
    const ssize_t listSize = ::flistxattr(from, nullptr, 0);
    if (listSize <= 0)
        return;
    QByteArray names(listSize, '\0');
    const ssize_t listed = ::flistxattr(from, names.data(), size_t(names.size()));
    if (listed <= 0)
        return;
    QByteArray value;
    for (qsizetype at = 0; at < listed;) {
        const char* name = names.constData() + at;
        at += qsizetype(qstrlen(name)) + 1;
        const ssize_t valueSize = ::fgetxattr(from, name, nullptr, 0);
        if (valueSize < 0)
            continue;
        value.resize(valueSize);
        const ssize_t read = ::fgetxattr(from, name, value.data(), size_t(value.size()));
        if (read >= 0)
            ::fsetxattr(to, name, value.constData(), size_t(read), 0);
    }
}

} // namespace

int DiskCalls::openExisting(const QString& path, int& descriptor) {
    const QByteArray name = encoded(path);
    return retryInterrupted(
        [&] { return descriptor = ::open(name.constData(), O_WRONLY | O_CLOEXEC); });
}

int DiskCalls::createBeside(const QString& target, int permissions, QString& madePath,
                            int& descriptor) {
    const QFileInfo info(target);
    const QString stem =
        info.path() + QStringLiteral("/.") + info.fileName().left(NameCharactersKept) + u'.';
    int error = EEXIST;
    for (int attempt = 0; attempt < NamesTried && error == EEXIST; ++attempt) {
        madePath = stem + randomPart();
        const QByteArray name = encoded(madePath);
        error = retryInterrupted([&] {
            return descriptor = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                       mode_t(permissions));
        });
    }
    return error;
}

int DiskCalls::write(int descriptor, QByteArrayView bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written =
            ::write(descriptor, bytes.data() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO; // a file that takes nothing more and says not why
        done += written;
    }
    return 0;
}

int DiskCalls::reserve(int descriptor, qint64 size) {
    if (size <= 0)
        return 0;
    // The call itself, not its library form, which would write into every
    // block where the file system cannot reserve.
    return retryInterrupted([&] { return ::fallocate(descriptor, 0, 0, size); });
}

int DiskCalls::truncate(int descriptor, qint64 size) {
    return retryInterrupted([&] { return ::ftruncate(descriptor, size); });
}

int DiskCalls::sync(int descriptor) {
    return retryInterrupted([&] { return ::fdatasync(descriptor); });
}

int DiskCalls::close(int descriptor) {
    // Not repeated when interrupted: the descriptor is gone either way.
    const int result = ::close(descriptor);
    return result < 0 && errno != EINTR ? errno : 0;
}

int DiskCalls::fileSize(int descriptor, qint64& size) {
    struct stat status {};
    const int error = outcome(::fstat(descriptor, &status));
    size = error ? 0 : qint64(status.st_size);
    return error;
}

int DiskCalls::freeSpace(int descriptor, qint64& bytes) {
    struct statvfs status {};
    const int error = outcome(::fstatvfs(descriptor, &status));
    bytes = error ? 0 : qint64(status.f_bavail) * qint64(status.f_frsize);
    return error;
}

void DiskCalls::copyOwnership(int from, int to) {
    struct stat status {};
    if (::fstat(from, &status) < 0)
        return;
    // Giving a file away takes a privilege a user seldom has; the file is
    // then simply the user's. The owner goes first, as changing it clears
    // the set-user and set-group bits that the mode then brings back.
    (void)::fchown(to, status.st_uid, status.st_gid);
    (void)::fchmod(to, status.st_mode & 07777);
    copyAttributes(from, to);
}

void DiskCalls::startWriteBack(int descriptor, qint64 offset, qint64 count) {
    ::sync_file_range(descriptor, offset, count, SYNC_FILE_RANGE_WRITE);
}

int DiskCalls::rename(const QString& from, const QString& to) {
    return outcome(::rename(encoded(from).constData(), encoded(to).constData()));
}

int DiskCalls::remove(const QString& path) {
    return outcome(::unlink(encoded(path).constData()));
}

QString systemErrorText(int error) {
    return qt_error_string(error);
}

} // namespace textquarry
