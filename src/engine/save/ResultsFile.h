#pragma once

#include "ResultsText.h"

#include <QString>
#include <optional>

namespace textquarry {

class DiskCalls;

// The file the results are written to, kept safe from half-done writes:
// - a device, FIFO or socket that exists is opened and written directly, as a
//   shell redirection would, and never replaced by a file;
// - anything else is written to a new file beside it, which takes the old
//   file's owner, group, mode and extended attributes and replaces it only
//   once every write and the sync succeeded;
// - where no file can be made beside an existing file (a folder that takes no
//   new entries), the file is written in place, but only after room for the
//   whole new file was reserved: a full disk leaves the old file as it was;
// - a symbolic link is followed, so the file it points to is written and the
//   link stays; a loop of links is a failure.
// The first failure is kept with its real cause; once a write failed nothing
// more is written and the old file stays as it was. Every system call that
// opens, writes, syncs or replaces the file goes through the given DiskCalls.
class ResultsFile final : public ResultsTextSink {
public:
    // expectedSize is the whole file's length in bytes, known before the
    // first byte is written; -1 when it is not known, and then the file is
    // never written in place.
    ResultsFile(const QString& path, DiskCalls& disk, qint64 expectedSize);
    ~ResultsFile() override;
    ResultsFile(const ResultsFile&) = delete;
    ResultsFile& operator=(const ResultsFile&) = delete;

    // Opens the file unless an earlier call tried already. Throws Failure
    // with the cause when it cannot be opened.
    void open();
    bool isOpen() const { return m_descriptor >= 0; }

    // Writes, opening the file first when needed. Never throws: a failure is
    // kept for finishWriting and later writes are dropped.
    void write(QByteArrayView bytes) override;
    // Throws Failure "Bad file name or number" when the file is not open, or
    // the kept cause of a failed write.
    void finishWriting();
    // Makes the written file the target (a direct target is closed). After a
    // failed write it only discards the new file and keeps the old one.
    // Throws Failure when the file cannot be completed, the old file then
    // kept unless it was being written in place.
    void close();

    // Tells a failure that is none of the file's own (a list that could not
    // be read, memory that ran out) to stop writing and keep the old file.
    void abandon(const QString& description);

private:
    enum class Way { Replacing, InPlace, Directly };

    void openTarget();
    void openInPlace(int createError);
    int reserveInPlace(qint64 size);
    void closeReplacing();
    void closeInPlace();
    void discardNewFile();
    void closeDescriptor(int& descriptor);
    void fail(const QString& description);
    [[noreturn]] void failOpen(int error);
    [[noreturn]] static void failWith(int error);
    void startWriteBack();

    static constexpr qint64 WriteBackBytes = 8 << 20;

    QString m_path;
    QString m_target;
    DiskCalls& m_disk;
    qint64 m_expectedSize;
    Way m_way = Way::Replacing;
    int m_descriptor = -1;
    int m_oldFile = -1; // the file to be replaced, for its owner and mode
    QString m_newPath;  // the new file beside the target, until it replaces it
    bool m_openTried = false;
    std::optional<QString> m_openFailure;
    std::optional<QString> m_writeFailure;
    qint64 m_written = 0;
    qint64 m_writeBackFrom = 0;
    qint64 m_oldSize = 0;          // in place: the old file's length
    qint64 m_reserved = 0;         // in place: bytes with their room on the disk
    bool m_oldFileTouched = false; // in place: a write went over the old file
};

} // namespace textquarry
