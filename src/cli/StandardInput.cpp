#include "StandardInput.h"

#include "engine/system/Failure.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace textquarry::cli {

namespace {

[[noreturn]] void failReading(int error) {
    // The engine's form, "cause: path"; the tool words it as "path: cause".
    throwFailure(QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(std::strerror(error)),
                                              StandardInputPath()));
}

// Waits until a descriptor left non-blocking by whoever started the tool has
// something to read.
void waitForInput(int handle) {
    pollfd wanted{handle, POLLIN, 0};
    while (::poll(&wanted, 1, -1) < 0 && errno == EINTR) {
    }
}

// A copy of the descriptor, so that the search may close its file as it
// closes any other.
class InputHandle : public InputFile {
public:
    explicit InputHandle(int handle) : m_handle(handle) {}
    ~InputHandle() override { ::close(m_handle); }
    InputHandle(const InputHandle&) = delete;
    InputHandle& operator=(const InputHandle&) = delete;

protected:
    // Reads into out with the given call until count bytes or the end.
    template <class ReadCall> qint64 readAll(char* out, qint64 count, ReadCall readCall) {
        qint64 done = 0;
        while (done < count) {
            const ssize_t read = readCall(out + done, size_t(count - done), done);
            if (read < 0 && errno == EINTR)
                continue;
            if (read < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                waitForInput(m_handle);
                continue;
            }
            if (read < 0)
                failReading(errno);
            if (read == 0)
                break;
            done += read;
        }
        return done;
    }

    int m_handle;
};

// A regular file on standard input, read at positions from where it stood
// when the tool started, so its stretches can be searched at once.
class PositionalInput final : public InputHandle {
public:
    PositionalInput(int handle, qint64 start) : InputHandle(handle), m_start(start) {}
    qint64 read(qint64 offset, char* out, qint64 count) override {
        return readAll(out, count, [&](char* into, size_t bytes, qint64 done) {
            return ::pread(m_handle, into, bytes, off_t(m_start + offset + done));
        });
    }

private:
    qint64 m_start;
};

// A pipe, a terminal or a socket on standard input, read on to its end.
class StreamInput final : public InputHandle {
public:
    using InputHandle::InputHandle;
    qint64 read(qint64, char* out, qint64 count) override {
        return readAll(out, count, [&](char* into, size_t bytes, qint64) {
            return ::read(m_handle, into, bytes);
        });
    }
};

// A terminal on standard input is read like a pipe.
FileIdentity identityOf(const struct stat& info) {
    FileIdentity identity = FileIdentity::of(info);
    if (identity.kind == FileIdentity::Kind::Device)
        identity.kind = FileIdentity::Kind::Stream;
    return identity;
}

OpenedFile unreadable(int error) {
    OpenedFile opened;
    opened.kind = OpenedFile::Kind::Unreadable;
    opened.problem = QString::fromLocal8Bit(std::strerror(error));
    return opened;
}

} // namespace

const QString& StandardInputPath() {
    static const QString path = QStringLiteral("standard input") + QChar(u'\0');
    return path;
}

StandardInputFiles::StandardInputFiles(std::shared_ptr<FileOpener> files, int input)
    : m_files(files ? std::move(files) : FileOpener::system()), m_input(input) {}

OpenedFile StandardInputFiles::open(const QString& path) {
    if (path != StandardInputPath())
        return m_files->open(path);
    struct stat info {};
    if (::fstat(m_input, &info) != 0)
        return unreadable(errno);
    OpenedFile opened;
    opened.identity = identityOf(info);
    if (opened.identity.kind == FileIdentity::Kind::Folder) {
        opened.kind = OpenedFile::Kind::Folder;
        return opened;
    }
    const int handle = ::fcntl(m_input, F_DUPFD_CLOEXEC, 0);
    if (handle < 0)
        return unreadable(errno);
    if (opened.identity.kind == FileIdentity::Kind::Regular) {
        // Read from where the file stands, as a shell's "<" leaves it.
        const qint64 start = std::max<qint64>(qint64(::lseek(m_input, 0, SEEK_CUR)), 0);
        opened.kind = OpenedFile::Kind::Regular;
        opened.size = std::max<qint64>(qint64(info.st_size) - start, 0);
        opened.file = std::make_unique<PositionalInput>(handle, start);
    } else {
        opened.kind = OpenedFile::Kind::Stream;
        opened.file = std::make_unique<StreamInput>(handle);
    }
    return opened;
}

FileIdentity StandardInputFiles::identify(const QString& path) {
    if (path != StandardInputPath())
        return m_files->identify(path);
    struct stat info {};
    if (::fstat(m_input, &info) != 0)
        return {};
    return identityOf(info);
}

} // namespace textquarry::cli
