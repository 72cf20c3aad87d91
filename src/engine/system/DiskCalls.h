#pragma once

#include <QByteArrayView>
#include <QString>

namespace textquarry {

// The system calls that put a file on the disk, in one place: the results
// file reaches the system only through them. This class makes the real calls;
// a test hands the writer a subclass that fails one of them with a chosen
// error, as a failing device would. Every call returns 0 when it succeeded,
// otherwise the system's error number (errno) saying why it failed; what it
// finds comes back through its out-parameters.
class DiskCalls {
public:
    virtual ~DiskCalls() = default;

    // Opens an existing file (or device, or FIFO) for writing; it is neither
    // created nor emptied.
    virtual int openExisting(const QString& path, int& descriptor);
    // Makes a new file for writing in the folder of target, named after it,
    // with the given permission bits (less the process's mask).
    virtual int createBeside(const QString& target, int permissions, QString& madePath,
                             int& descriptor);

    // Writes all of bytes at the file's current position.
    virtual int write(int descriptor, QByteArrayView bytes);
    // Makes sure the first size bytes of the file have their room on the
    // disk, growing the file to size when it is shorter. EOPNOTSUPP where
    // the file system cannot reserve room.
    virtual int reserve(int descriptor, qint64 size);
    // Cuts the file to size bytes, or grows it with zeros.
    virtual int truncate(int descriptor, qint64 size);
    // Waits until the file's bytes are on the disk.
    virtual int sync(int descriptor);
    virtual int close(int descriptor);

    virtual int fileSize(int descriptor, qint64& size);
    // Bytes still free to this process on the file's file system.
    virtual int freeSpace(int descriptor, qint64& bytes);

    // Gives the file at `to` the owner, group, mode and extended attributes
    // of the file at `from`, as far as the process may set them; what it
    // may not set is left as it is.
    virtual void copyOwnership(int from, int to);
    // Starts writing a range of the file out to the disk in the background;
    // a failure shows again at the sync.
    virtual void startWriteBack(int descriptor, qint64 offset, qint64 count);

    virtual int rename(const QString& from, const QString& to);
    virtual int remove(const QString& path);
};

// The system's words for an error number ("No space left on device").
QString systemErrorText(int error);

} // namespace textquarry
