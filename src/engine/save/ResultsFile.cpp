#include "ResultsFile.h"

#include "engine/system/DiskCalls.h"
#include "engine/system/Failure.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <utility>

namespace textquarry {

namespace {

// A longer chain of links is taken for a loop, as the system takes it.
constexpr int MostLinksFollowed = 40;

// The path that is finally written: the target of a symbolic link (and of
// the links it points to), also when that target does not exist yet. None
// for a loop of links.
std::optional<QString> followLinks(const QString& path) {
    QString current = path;
    for (int link = 0; link <= MostLinksFollowed; ++link) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        current = info.symLinkTarget();
    }
    return std::nullopt;
}

// A character or block device, a FIFO or a socket: something that is
// there but is neither a plain file nor a folder.
bool isSpecialFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

// Where room cannot be reserved, the free room must hold what the file grows
// by and this much more, for the file system's own blocks and a last block
// begun.
qint64 spareRoomFor(qint64 growth) {
    return growth / 64 + (qint64(64) << 10);
}

} // namespace

ResultsFile::ResultsFile(const QString& path, DiskCalls& disk, qint64 expectedSize)
    : m_path(path), m_disk(disk), m_expectedSize(expectedSize) {}

ResultsFile::~ResultsFile() {
    // Only a failure that ended the writer before close() leaves a file open:
    // the old file is kept as far as it still can be.
    if (m_way == Way::InPlace && m_descriptor >= 0 && !m_oldFileTouched)
        m_disk.truncate(m_descriptor, m_oldSize);
    discardNewFile();
    closeDescriptor(m_oldFile);
}

void ResultsFile::open() {
    if (m_openTried) {
        if (m_openFailure)
            throwFailure(*m_openFailure);
        return;
    }
    m_openTried = true;
    openTarget();
}

void ResultsFile::openTarget() {
    // A device or FIFO is written as it is, through the path as given: the
    // system follows its links, also one that names no path (/dev/stdout on
    // a pipe).
    if (isSpecialFile(m_path)) {
        m_way = Way::Directly;
        if (const int error = m_disk.openExisting(m_path, m_descriptor))
            failOpen(error);
        return;
    }
    const std::optional<QString> target = followLinks(m_path);
    if (!target)
        failOpen(ELOOP);
    m_target = *target;
    const QFileInfo info(m_target);
    if (info.isDir())
        failOpen(EISDIR);
    // An existing file must be one the process may write. Held open, it
    // gives the new file its owner and mode, or is written in place.
    const bool replacing = info.exists();
    if (replacing) {
        if (const int error = m_disk.openExisting(m_target, m_oldFile))
            failOpen(error);
    }
    // Until it takes the old file's mode, a new file is its owner's alone.
    const int error =
        m_disk.createBeside(m_target, replacing ? 0600 : 0666, m_newPath, m_descriptor);
    if (error == 0) {
        m_way = Way::Replacing;
        return;
    }
    m_newPath.clear();
    if (!replacing)
        failOpen(error);
    openInPlace(error);
}

// No file can be made beside the old one (a folder that takes no new
// entries): the old file is written over, but only once room for the whole
// new file is reserved, so that a full disk leaves it as it was.
void ResultsFile::openInPlace(int createError) {
    m_way = Way::InPlace;
    m_descriptor = std::exchange(m_oldFile, -1);
    // Without the new file's length, nothing can say that it fits.
    if (m_expectedSize < 0)
        failOpen(createError);
    if (const int error = m_disk.fileSize(m_descriptor, m_oldSize))
        failOpen(error);
    m_reserved = m_oldSize;
    if (const int error = reserveInPlace(m_expectedSize)) {
        // A reservation that failed part of the way may have grown the file.
        qint64 size = m_oldSize;
        if (m_disk.fileSize(m_descriptor, size) == 0 && size != m_oldSize)
            m_disk.truncate(m_descriptor, m_oldSize);
        failOpen(error);
    }
}

int ResultsFile::reserveInPlace(qint64 size) {
    int error = m_disk.reserve(m_descriptor, size);
    if (error == EOPNOTSUPP) {
        // A file system that cannot reserve room is trusted when its free
        // room holds what the file grows by.
        const qint64 growth = size - m_reserved;
        qint64 free = 0;
        error = growth > 0 ? m_disk.freeSpace(m_descriptor, free) : 0;
        if (error == 0 && growth > 0 && free < growth + spareRoomFor(growth))
            error = ENOSPC;
    }
    if (error == 0)
        m_reserved = std::max(m_reserved, size);
    return error;
}

void ResultsFile::write(QByteArrayView bytes) {
    if (m_writeFailure || bytes.isEmpty())
        return;
    if (!m_openTried) {
        try {
            open();
        } catch (const Failure&) {
            return; // kept as the open failure
        }
    }
    if (m_descriptor < 0)
        return;
    if (m_way == Way::InPlace) {
        // A list that grew while it was written makes a longer file than
        // was reserved: room for the rest first.
        if (m_written + bytes.size() > m_reserved) {
            if (const int error = reserveInPlace(m_written + bytes.size())) {
                fail(systemErrorText(error));
                return;
            }
        }
        m_oldFileTouched = true;
    }
    if (const int error = m_disk.write(m_descriptor, bytes)) {
        fail(systemErrorText(error));
        return;
    }
    m_written += bytes.size();
    startWriteBack();
}

// Starts writing what has been written so far out to the disk in the
// background, so that the sync when the file is completed finds little left
// to do instead of the whole file. A failure here shows again, and is
// reported, at that sync.
void ResultsFile::startWriteBack() {
    if (m_written - m_writeBackFrom < WriteBackBytes)
        return;
    m_disk.startWriteBack(m_descriptor, m_writeBackFrom, m_written - m_writeBackFrom);
    m_writeBackFrom = m_written;
}

void ResultsFile::finishWriting() {
    if (m_descriptor < 0)
        throwFailure("Bad file name or number");
    if (m_writeFailure)
        throwFailure(*m_writeFailure);
}

void ResultsFile::close() {
    if (m_descriptor < 0)
        return;
    switch (m_way) {
    case Way::Replacing:
        closeReplacing();
        return;
    case Way::InPlace:
        closeInPlace();
        return;
    case Way::Directly:
        if (const int error = m_disk.close(std::exchange(m_descriptor, -1));
            error && !m_writeFailure)
            failWith(error);
        return;
    }
}

// The new file replaces the old one only when every write, the sync and the
// close succeeded; otherwise it goes and the old file stays byte for byte.
void ResultsFile::closeReplacing() {
    if (m_writeFailure) {
        discardNewFile();
        closeDescriptor(m_oldFile);
        return;
    }
    // Owner and mode go onto the new file after its last write (a write may
    // clear the set-user bit) and before the sync.
    if (m_oldFile >= 0) {
        m_disk.copyOwnership(m_oldFile, m_descriptor);
        closeDescriptor(m_oldFile);
    }
    int error = m_disk.sync(m_descriptor);
    if (error == 0)
        error = m_disk.close(std::exchange(m_descriptor, -1));
    if (error == 0)
        error = m_disk.rename(m_newPath, m_target);
    if (error != 0) {
        discardNewFile();
        failWith(error);
    }
    m_newPath.clear();
}

void ResultsFile::closeInPlace() {
    if (m_writeFailure) {
        // Nothing written over the old file yet: it gets its old length back.
        if (!m_oldFileTouched)
            m_disk.truncate(m_descriptor, m_oldSize);
        closeDescriptor(m_descriptor);
        return;
    }
    int error = m_disk.truncate(m_descriptor, m_written);
    if (error == 0)
        error = m_disk.sync(m_descriptor);
    const int closeError = m_disk.close(std::exchange(m_descriptor, -1));
    if (error != 0 || closeError != 0)
        failWith(error != 0 ? error : closeError);
}

void ResultsFile::discardNewFile() {
    closeDescriptor(m_descriptor);
    if (!m_newPath.isEmpty())
        m_disk.remove(m_newPath);
    m_newPath.clear();
}

void ResultsFile::closeDescriptor(int& descriptor) {
    if (descriptor >= 0)
        m_disk.close(std::exchange(descriptor, -1));
}

void ResultsFile::abandon(const QString& description) {
    fail(description);
}

void ResultsFile::fail(const QString& description) {
    if (!m_writeFailure)
        m_writeFailure = description.isEmpty() ? QStringLiteral("Write failed") : description;
}

void ResultsFile::failOpen(int error) {
    closeDescriptor(m_descriptor);
    closeDescriptor(m_oldFile);
    m_openFailure = systemErrorText(error);
    throwFailure(*m_openFailure);
}

void ResultsFile::failWith(int error) {
    throwFailure(systemErrorText(error));
}

} // namespace textquarry
