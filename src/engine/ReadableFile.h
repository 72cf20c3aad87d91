#pragma once

#include <QString>
#include <memory>

class QFile;

namespace textquarry {

// What opening a path for reading found.
struct OpenedFile {
    enum class Kind { Missing, Folder, Device, Stream, Regular, Unreadable };
    Kind kind = Kind::Missing;
    qint64 size = 0; // a regular file's length in bytes
    QString problem; // why an existing path cannot be read (Unreadable)
};

// An open file read at positions, so that many stretches of it can be read
// without seeking: the system's handle where there is one to read from at a
// position, a QFile elsewhere.
class ReadableFile {
public:
    ReadableFile();
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    bool isOpen() const;
    const QString& path() const { return m_path; }
    // Opens a regular file; throws Failure with the reason when it cannot.
    void open(const QString& path);
    // Reads count bytes from offset on; fewer at the file's end. Throws
    // Failure when reading fails.
    qint64 read(qint64 offset, char* out, qint64 count);

    // Opens a path for reading with one look at the file system: a regular
    // file is left open; a pipe or socket (Stream) is left to be read whole
    // by its path. A path that is not there is Missing; one that is there
    // but cannot be opened (refused, a loop of links, a name too long) is
    // Unreadable, with the system's reason.
    OpenedFile openForReading(const QString& path);

private:
    void close();

    QString m_path;
    int m_handle = -1;
    std::unique_ptr<QFile> m_file;
};

} // namespace textquarry
