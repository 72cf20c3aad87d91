#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace textquarry::AddFolder {

// What a folder entry is, a symbolic link taken for what it points to.
enum class EntryKind {
    Folder,
    File,  // a regular file
    Other, // a FIFO, socket or device, a broken link, or an entry that vanished
};

struct FolderEntry {
    QString name;
    EntryKind kind = EntryKind::Other;
    // False when the name's bytes do not survive decoding into text and
    // encoding back (not valid in the file system's encoding): the text
    // names no file that can be opened.
    bool representable = true;
};

// One folder held open, so that its entries and subfolders are reached
// relative to it: a walk then costs the same for each level of a deep tree as
// for one near the root, where opening every folder by its full path would
// make the system resolve the whole chain again each time.
class FolderHandle {
public:
    // Opens a folder by its path; check isOpen() and failure().
    static FolderHandle open(const QString& path);

    FolderHandle();
    FolderHandle(FolderHandle&&) noexcept;
    FolderHandle& operator=(FolderHandle&&) noexcept;
    ~FolderHandle();

    bool isOpen() const;
    // Why the folder could not be opened or read, in the system's words
    // ("Permission denied", "File name too long"); empty while all went well.
    QString failure() const { return m_failure; }

    // The folder's identity on disk (device and inode where the system has
    // them): the same folder reached through a link has the same identity.
    // Empty when it cannot be had.
    QByteArray identity() const;
    // The identity of the subfolder `name`, links followed; empty when it is
    // no folder, or when it cannot be examined (`failure` then says why).
    QByteArray childIdentity(const QString& name, QString* failure = nullptr) const;
    // Opens the subfolder `name` relative to this folder.
    FolderHandle openChild(const QString& name) const;

    // Calls `visit` for every entry but "." and "..", in the order the
    // system lists them. False when the listing broke off (failure() says why).
    bool readEntries(const std::function<void(const FolderEntry&)>& visit);

private:
    struct Open;
    std::unique_ptr<Open> m_open;
    QString m_failure;
};

// The longest path, in bytes of the file system's encoding, that the system
// opens; a longer one names nothing that can be read.
bool IsPathTooLong(const QString& path);

} // namespace textquarry::AddFolder
