#pragma once

#include <QString>
#include <memory>

struct stat;

namespace textquarry {

// What a path stood for when it was looked at: enough to tell whether it is
// still the same file with the same content later (the same device and
// inode, size and modification time).
struct FileIdentity {
    enum class Kind { Missing, Folder, Device, Stream, Regular, Unknown };
    Kind kind = Kind::Unknown;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNanoseconds = 0;

    // True when both stand for the same file as it was. A pipe is the same
    // pipe whatever was written to it; nothing is the same as Unknown.
    bool sameAs(const FileIdentity& other) const;
    // What a status the system gave tells: a character or block device is a
    // Device, anything but a regular file or folder a Stream.
    static FileIdentity of(const struct stat& info);
};

// An input file opened once: every read goes through the one handle, so a
// file renamed over, a link retargeted or a pipe swapped in under its path
// cannot mix into what is read.
class InputFile {
public:
    virtual ~InputFile() = default;
    // Reads up to count bytes from offset on; fewer only at the file's end.
    // A pipe ignores the offset and reads on from where it stands. Throws
    // Failure with the path and the cause when reading fails.
    virtual qint64 read(qint64 offset, char* out, qint64 count) = 0;
};

// What opening a path for reading found.
struct OpenedFile {
    enum class Kind { Missing, Folder, Device, Stream, Regular, Unreadable };
    Kind kind = Kind::Missing;
    qint64 size = 0; // a regular file's length in bytes at the open
    QString problem; // why an existing path cannot be read (Unreadable)
    FileIdentity identity;
    std::unique_ptr<InputFile> file; // open for a regular file and a pipe
};

// Where the search's input files come from. The program reads the file
// system; tests hand the search an opener whose files fail or change at a
// chosen offset.
class FileOpener {
public:
    virtual ~FileOpener() = default;
    // Opens a path with one look at the file system, without waiting. A
    // regular file and a pipe or socket are left open (reading a pipe waits
    // for its writer, as opening it by name would). A path that is not there is Missing; one that
    // is there but cannot be opened (refused, a loop of links, a name too long) is Unreadable, with
    // the system's reason.
    virtual OpenedFile open(const QString& path) = 0;
    // One look at what the path stands for now, without opening it.
    virtual FileIdentity identify(const QString& path) = 0;

    // The file system.
    static std::shared_ptr<FileOpener> system();
};

} // namespace textquarry
