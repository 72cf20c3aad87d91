#include "ResultsFile.h"

#include "Failure.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <fcntl.h>

namespace textquarry {

namespace {

// A longer chain of links is taken for a loop.
constexpr int MostLinksFollowed = 40;

// The path that is finally written: the target of a symbolic link (and of
// the links it points to), also when that target does not exist yet. A loop
// leaves the path as it is, and opening it then reports the loop.
QString followLinks(const QString& path) {
    QString current = path;
    for (int link = 0; link < MostLinksFollowed; ++link) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        current = info.symLinkTarget();
    }
    return path;
}

// A character or block device, a FIFO or a socket: something that is
// there but is neither a plain file nor a folder.
bool isSpecialFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

} // namespace

ResultsFile::ResultsFile(const QString& path) : m_target(followLinks(path)) {}

ResultsFile::~ResultsFile() = default;

void ResultsFile::open() {
    if (m_openTried) {
        if (m_openFailure)
            throwFailure(*m_openFailure);
        return;
    }
    m_openTried = true;
    if (isSpecialFile(m_target)) {
        openDirectly();
        return;
    }
    auto saveFile = std::make_unique<QSaveFile>(m_target);
    saveFile->setDirectWriteFallback(true);
    if (saveFile->open(QIODevice::WriteOnly)) {
        m_file = std::move(saveFile);
        return;
    }
    // No temporary file can be made beside an existing file (a folder that
    // takes no new entries): the file itself is written, as long as it may be.
    const QString cause = saveFile->errorString();
    if (QFileInfo(m_target).isFile() && tryOpenDirectly())
        return;
    m_openFailure = cause;
    throwFailure(cause);
}

void ResultsFile::openDirectly() {
    if (tryOpenDirectly())
        return;
    throwFailure(*m_openFailure);
}

bool ResultsFile::tryOpenDirectly() {
    auto file = std::make_unique<QFile>(m_target);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_openFailure = file->errorString();
        return false;
    }
    m_file = std::move(file);
    return true;
}

bool ResultsFile::isOpen() const {
    return m_file != nullptr;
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
    if (!m_file)
        return;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 written = m_file->write(bytes.data() + done, bytes.size() - done);
        if (written <= 0) {
            fail(m_file->errorString());
            return;
        }
        done += written;
    }
    m_written += bytes.size();
    startWriteBack();
}

// Starts writing what has been written so far out to the disk in the
// background, so that the sync when the file is committed finds little left
// to do instead of the whole file. A failure here shows again, and is
// reported, when the file is flushed and committed.
void ResultsFile::startWriteBack() {
    if (m_written - m_writeBackFrom < WriteBackBytes)
        return;
    const int descriptor = m_file->handle();
    if (descriptor < 0 || !m_file->flush())
        return;
    ::sync_file_range(descriptor, m_writeBackFrom, m_written - m_writeBackFrom,
                      SYNC_FILE_RANGE_WRITE);
    m_writeBackFrom = m_written;
}

void ResultsFile::finishWriting() {
    if (!m_file)
        throwFailure("Bad file name or number");
    // Whatever is still buffered must reach the disk before the file can be
    // said to be written.
    if (!m_writeFailure && !m_file->flush())
        fail(m_file->errorString());
    if (m_writeFailure)
        throwFailure(*m_writeFailure);
}

void ResultsFile::close() {
    if (!m_file)
        return;
    std::unique_ptr<QFileDevice> file = std::move(m_file);
    if (auto* saveFile = dynamic_cast<QSaveFile*>(file.get())) {
        if (m_writeFailure) {
            // The temporary file goes; the old file stays as it was.
            saveFile->cancelWriting();
            return;
        }
        if (!saveFile->commit())
            throwFailure(saveFile->errorString());
        return;
    }
    file->close();
    if (!m_writeFailure && file->error() != QFileDevice::NoError)
        throwFailure(file->errorString());
}

void ResultsFile::abandon(const QString& description) {
    fail(description);
}

void ResultsFile::fail(const QString& description) {
    if (!m_writeFailure)
        m_writeFailure = description.isEmpty() ? QStringLiteral("Write failed") : description;
}

} // namespace textquarry
