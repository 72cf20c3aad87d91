/*
 * Holds one folder open and reaches its entries and subfolders relative to it. On Unix the private
 * Open wraps a DIR stream whose descriptor serves fstat, fstatat and openat, and identities are
 * device and inode bytes. Elsewhere Open keeps a path, and identities are canonical paths. A
 * handle keeps the cause of its failure in m_failure, and openChild passes a closed parent's cause
 * on to the child.
 */
#include "FolderHandle.h"

#include <QFile>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#endif

namespace textquarry::AddFolder {

// Defined here because Open is incomplete in the header, and unique_ptr needs its full type to
// destroy or move-assign it.
FolderHandle::FolderHandle() = default;
FolderHandle::FolderHandle(FolderHandle&&) noexcept = default;
FolderHandle& FolderHandle::operator=(FolderHandle&&) noexcept = default;
FolderHandle::~FolderHandle() = default;

bool FolderHandle::isOpen() const {
    return m_open != nullptr;
}

#ifdef Q_OS_UNIX

// Qt reaches folders by path only and tells no file's identity, so on Unix
// the folder is held by the system's own handle.

namespace {

// Joins the raw bytes of st_dev and then st_ino, so two keys are equal exactly when both numbers
// match.
QByteArray identityOf(const struct stat& info) {
    QByteArray key(qsizetype(sizeof info.st_dev + sizeof info.st_ino), Qt::Uninitialized);
    std::memcpy(key.data(), &info.st_dev, sizeof info.st_dev);
    std::memcpy(key.data() + sizeof info.st_dev, &info.st_ino, sizeof info.st_ino);
    return key;
}

EntryKind kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    return S_ISREG(mode) ? EntryKind::File : EntryKind::Other;
}

// The listing tells the kind of most entries; a link, or an entry on a file
// system that does not say, is looked at (a broken link is no file).
EntryKind kindOfEntry(int folder, const dirent& entry) {
    // Only DT_LNK and DT_UNKNOWN cost an fstatat. Flag 0 follows links, so a link to a folder
    // counts as Folder, and a link whose target is gone fails the call and counts as Other.
    switch (entry.d_type) {
    case DT_DIR:
        return EntryKind::Folder;
    case DT_REG:
        return EntryKind::File;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat info {};
        return ::fstatat(folder, entry.d_name, &info, 0) == 0 ? kindOf(info.st_mode)
                                                              : EntryKind::Other;
    }
    default:
        return EntryKind::Other;
    }
}

// A plain-ASCII name lets readEntries skip the decode-and-encode round trip.
bool isAscii(QByteArrayView bytes) {
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

// Owns the DIR stream: closedir also closes the descriptor behind it, so nothing else may close
// that descriptor.
struct FolderHandle::Open {
    explicit Open(DIR* folder) : dir(folder) {}
    ~Open() { ::closedir(dir); }
    Open(const Open&) = delete;
    Open& operator=(const Open&) = delete;
    int descriptor() const { return ::dirfd(dir); }

    // Takes over a descriptor that open or openat gave; names the cause when
    // there is none.
    static std::unique_ptr<Open> adopt(int descriptor, QString& failure) {
        if (descriptor < 0) {
            failure = qt_error_string(errno);
            return nullptr;
        }
        DIR* folder = ::fdopendir(descriptor);
        if (folder == nullptr) {
            // When fdopendir fails, the descriptor stays with the caller and is closed here; when
            // it succeeds, the DIR owns it.
            failure = qt_error_string(errno);
            ::close(descriptor);
            return nullptr;
        }
        return std::make_unique<Open>(folder);
    }

    DIR* dir;
};

FolderHandle FolderHandle::open(const QString& path) {
    FolderHandle handle;
    if (IsPathTooLong(path)) {
        handle.m_failure = qt_error_string(ENAMETOOLONG);
        return handle;
    }
    // O_DIRECTORY makes the open fail for anything but a folder, so an open handle always holds a
    // folder.
    handle.m_open =
        Open::adopt(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC),
                    handle.m_failure);
    return handle;
}

QByteArray FolderHandle::identity() const {
    struct stat info {};
    if (!m_open || ::fstat(m_open->descriptor(), &info) != 0)
        return {};
    return identityOf(info);
}

QByteArray FolderHandle::childIdentity(const QString& name, QString* failure) const {
    if (!m_open)
        return {};
    struct stat info {};
    if (::fstatat(m_open->descriptor(), QFile::encodeName(name).constData(), &info, 0) != 0) {
        if (failure != nullptr)
            *failure = qt_error_string(errno);
        return {};
    }
    // An entry that exists but is no folder gives an empty key and leaves failure untouched, which
    // sets it apart from an error.
    return S_ISDIR(info.st_mode) ? identityOf(info) : QByteArray();
}

FolderHandle FolderHandle::openChild(const QString& name) const {
    FolderHandle child;
    if (!m_open) {
        // A child of a closed handle is closed too and carries the parent's cause.
        child.m_failure = m_failure;
        return child;
    }
    child.m_open = Open::adopt(::openat(m_open->descriptor(), QFile::encodeName(name).constData(),
                                        O_RDONLY | O_DIRECTORY | O_CLOEXEC),
                               child.m_failure);
    return child;
}

bool FolderHandle::readEntries(const std::function<void(const FolderEntry&)>& visit) {
    if (!m_open)
        return false;
    for (;;) {
        // readdir returns null both at the end and on error; errno is cleared first so that only
        // an error leaves it set.
        errno = 0;
        const dirent* entry = ::readdir(m_open->dir);
        if (entry == nullptr) {
            if (errno == 0)
                return true;
            m_failure = qt_error_string(errno);
            return false;
        }
        const QByteArrayView bytes(entry->d_name);
        if (bytes == ".." || bytes == ".")
            continue;
        FolderEntry item;
        item.name = QFile::decodeName(entry->d_name);
        // Representable when the name is ASCII or re-encodes to the very same bytes. With UTF-8
        // names, for example, a lone 0xE9 byte decodes to a replacement character that encodes
        // differently.
        item.representable = isAscii(bytes) || QFile::encodeName(item.name) == bytes;
        item.kind = kindOfEntry(m_open->descriptor(), *entry);
        visit(item);
    }
}

bool IsPathTooLong(const QString& path) {
    // Each UTF-16 unit takes at most three bytes.
    if (path.size() * 3 < PATH_MAX)
        return false;
    return QFile::encodeName(path).size() >= PATH_MAX;
}

#else

// Elsewhere the folder is reached by its path, and known by its canonical
// path.

struct FolderHandle::Open {
    QString path;
};

FolderHandle FolderHandle::open(const QString& path) {
    FolderHandle handle;
    const QFileInfo info(path);
    if (!info.exists())
        handle.m_failure = QStringLiteral("No such file or directory");
    else if (!info.isDir())
        handle.m_failure = QStringLiteral("Not a directory");
    else if (!info.isReadable())
        handle.m_failure = QStringLiteral("Permission denied");
    else
        handle.m_open = std::make_unique<Open>(Open{path});
    return handle;
}

QByteArray FolderHandle::identity() const {
    // The canonical path resolves links, so two links to one folder share an identity; a vanished
    // folder gives an empty key.
    return m_open ? QFileInfo(m_open->path).canonicalFilePath().toUtf8() : QByteArray();
}

QByteArray FolderHandle::childIdentity(const QString& name, QString* failure) const {
    if (!m_open)
        return {};
    const QFileInfo child(QDir(m_open->path).filePath(name));
    // Only a missing child sets failure; one that exists but is no folder returns empty silently.
    if (!child.exists() && failure != nullptr)
        *failure = QStringLiteral("No such file or directory");
    return child.isDir() ? child.canonicalFilePath().toUtf8() : QByteArray();
}

FolderHandle FolderHandle::openChild(const QString& name) const {
    if (!m_open) {
        FolderHandle child;
        child.m_failure = m_failure;
        return child;
    }
    return open(QDir(m_open->path).filePath(name));
}

bool FolderHandle::readEntries(const std::function<void(const FolderEntry&)>& visit) {
    if (!m_open)
        return false;
    QDirIterator entries(m_open->path,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo info = entries.fileInfo();
        FolderEntry item;
        item.name = entries.fileName();
        // QFileInfo follows links, so a link counts as its target, and a broken link counts as
        // Other.
        item.kind = info.isDir()    ? EntryKind::Folder
                    : info.isFile() ? EntryKind::File
                                    : EntryKind::Other;
        visit(item);
    }
    return true;
}

// No length check comes before open on this side.
bool IsPathTooLong(const QString&) {
    return false;
}

#endif

} // namespace textquarry::AddFolder
