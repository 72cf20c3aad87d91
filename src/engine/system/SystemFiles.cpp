// The file system behind the search's input files: the one place that opens
// and reads them with the system's calls.
#include "Failure.h"
#include "InputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace textquarry {

FileIdentity FileIdentity::of(const struct stat& info) {
    FileIdentity identity;
    if (S_ISREG(info.st_mode))
        identity.kind = FileIdentity::Kind::Regular;
    else if (S_ISDIR(info.st_mode))
        identity.kind = FileIdentity::Kind::Folder;
    else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        identity.kind = FileIdentity::Kind::Device;
    else
        identity.kind = FileIdentity::Kind::Stream;
    identity.device = quint64(info.st_dev);
    identity.inode = quint64(info.st_ino);
    identity.size = qint64(info.st_size);
    identity.modifiedNanoseconds =
        qint64(info.st_mtim.tv_sec) * 1'000'000'000 + qint64(info.st_mtim.tv_nsec);
    return identity;
}

bool FileIdentity::sameAs(const FileIdentity& other) const {
    if (kind == Kind::Unknown || kind != other.kind)
        return false;
    switch (kind) {
    case Kind::Missing:
        return true;
    case Kind::Stream:
        return device == other.device && inode == other.inode;
    default:
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedNanoseconds == other.modifiedNanoseconds;
    }
}

namespace {

[[noreturn]] void fail(const QString& problem, const QString& path) {
    throwFailure(QStringLiteral("%1: %2").arg(problem, QDir::toNativeSeparators(path)));
}

#if defined(Q_OS_UNIX)

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

int openName(const char* name, int flags) {
    int handle = -1;
    do {
        handle = ::open(name, flags | O_CLOEXEC);
    } while (handle < 0 && errno == EINTR);
    return handle;
}

// A missing file, or a folder on the way that is missing: the path stands
// for nothing, which reads as the empty text.
bool isMissing(int error) {
    return error == ENOENT || error == ENOTDIR;
}

class HandleFile : public InputFile {
public:
    HandleFile(int handle, QString path) : m_handle(handle), m_path(std::move(path)) {}
    ~HandleFile() override { ::close(m_handle); }
    HandleFile(const HandleFile&) = delete;
    HandleFile& operator=(const HandleFile&) = delete;

protected:
    int m_handle;
    QString m_path;
};

// A regular file, read at positions so that its stretches can be read at
// once from several threads.
class PositionalFile final : public HandleFile {
public:
    using HandleFile::HandleFile;
    qint64 read(qint64 offset, char* out, qint64 count) override {
        qint64 done = 0;
        while (done < count) {
            const ssize_t read =
                ::pread(m_handle, out + done, size_t(count - done), off_t(offset + done));
            if (read < 0 && errno == EINTR)
                continue;
            if (read < 0)
                fail(systemReason(errno), m_path);
            if (read == 0)
                break;
            done += read;
        }
        return done;
    }
};

// A pipe, read on from where it stands. It is kept open without waiting:
// reading waits for a writer as opening it by name would, yet the pipe is
// the one opened, whatever its name stands for by then, and what a writer
// wrote and closed on before the first read is there to read.
class StreamFile final : public HandleFile {
public:
    using HandleFile::HandleFile;
    qint64 read(qint64, char* out, qint64 count) override {
        qint64 done = 0;
        bool waited = false; // for a writer, since the last bytes came
        while (done < count) {
            const ssize_t read = ::read(m_handle, out + done, size_t(count - done));
            if (read > 0) {
                done += read;
                waited = false;
                continue;
            }
            if (read < 0 && errno == EINTR)
                continue;
            if (read < 0 && errno != EAGAIN)
                fail(systemReason(errno), m_path);
            // No bytes yet (EAGAIN), or no writer: the end once a writer has
            // come and gone, else wait for one. A pipe polled without a
            // writer since it was opened waits; one whose writers have
            // closed says so at once.
            if (read == 0 && waited)
                break;
            waitReadable();
            waited = read == 0;
        }
        return done;
    }

private:
    void waitReadable() const {
        pollfd readable{m_handle, POLLIN, 0};
        while (::poll(&readable, 1, -1) < 0) {
            if (errno != EINTR)
                fail(systemReason(errno), m_path);
        }
    }
};

class SystemOpener final : public FileOpener {
public:
    OpenedFile open(const QString& path) override {
        OpenedFile opened;
        const QByteArray name = QFile::encodeName(path);
        if (path.isEmpty() || name.contains('\0')) {
            opened.identity.kind = FileIdentity::Kind::Missing;
            return opened;
        }
        // The open does not wait on a pipe without a writer.
        int handle = openName(name.constData(), O_RDONLY | O_NONBLOCK);
        if (handle < 0) {
            const int error = errno;
            if (isMissing(error)) {
                opened.identity.kind = FileIdentity::Kind::Missing;
            } else {
                opened.kind = OpenedFile::Kind::Unreadable;
                opened.problem = systemReason(error);
            }
            return opened;
        }
        struct stat info {};
        if (::fstat(handle, &info) != 0) {
            opened.kind = OpenedFile::Kind::Unreadable;
            opened.problem = systemReason(errno);
            ::close(handle);
            return opened;
        }
        opened.identity = FileIdentity::of(info);
        switch (opened.identity.kind) {
        case FileIdentity::Kind::Regular:
            opened.kind = OpenedFile::Kind::Regular;
            opened.size = qint64(info.st_size);
            opened.file = std::make_unique<PositionalFile>(handle, path);
            return opened;
        case FileIdentity::Kind::Stream:
            opened.kind = OpenedFile::Kind::Stream;
            opened.file = std::make_unique<StreamFile>(handle, path);
            return opened;
        case FileIdentity::Kind::Folder:
            opened.kind = OpenedFile::Kind::Folder;
            break;
        default:
            opened.kind = OpenedFile::Kind::Device;
            break;
        }
        ::close(handle);
        return opened;
    }

    FileIdentity identify(const QString& path) override {
        FileIdentity identity;
        const QByteArray name = QFile::encodeName(path);
        if (path.isEmpty() || name.contains('\0')) {
            identity.kind = FileIdentity::Kind::Missing;
            return identity;
        }
        struct stat info {};
        if (::stat(name.constData(), &info) != 0) {
            if (isMissing(errno))
                identity.kind = FileIdentity::Kind::Missing;
            return identity;
        }
        return FileIdentity::of(info);
    }
};

#else

// Elsewhere Qt's files stand in; nothing is known to stay the same, so a
// file searched ahead is searched again when the run reaches it.
class QtFile final : public InputFile {
public:
    explicit QtFile(std::unique_ptr<QFile> file) : m_file(std::move(file)) {}
    qint64 read(qint64 offset, char* out, qint64 count) override {
        if (!m_file->isSequential() && m_file->pos() != offset && !m_file->seek(offset))
            fail(m_file->errorString(), m_file->fileName());
        qint64 done = 0;
        while (done < count) {
            const qint64 read = m_file->read(out + done, count - done);
            if (read < 0)
                fail(m_file->errorString(), m_file->fileName());
            if (read == 0)
                break;
            done += read;
        }
        return done;
    }

private:
    std::unique_ptr<QFile> m_file;
};

class SystemOpener final : public FileOpener {
public:
    OpenedFile open(const QString& path) override {
        OpenedFile opened;
        const QFileInfo info(path);
        if (path.isEmpty() || !info.exists())
            return opened;
        if (info.isDir()) {
            opened.kind = OpenedFile::Kind::Folder;
            return opened;
        }
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            opened.kind = OpenedFile::Kind::Unreadable;
            opened.problem = file->errorString();
            return opened;
        }
        opened.kind = info.isFile() ? OpenedFile::Kind::Regular : OpenedFile::Kind::Stream;
        opened.size = info.isFile() ? info.size() : 0;
        opened.file = std::make_unique<QtFile>(std::move(file));
        return opened;
    }

    FileIdentity identify(const QString&) override { return {}; }
};

#endif

} // namespace

std::shared_ptr<FileOpener> FileOpener::system() {
    static const std::shared_ptr<FileOpener> opener = std::make_shared<SystemOpener>();
    return opener;
}

} // namespace textquarry
