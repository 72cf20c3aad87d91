#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <stop_token>

// The folder operations of the file list without a window: the walk over a
// folder tree and the listing of one folder's files. The folder dialog of the
// same module is in services/BrowseForFolder.h.
namespace textquarry::AddFolder {

// A path that a walk or listing could not list or read, and why.
struct UnreadablePath {
    QString path;
    QString cause; // "Permission denied", "File name too long", ...
};

// The cause given for a name whose bytes are not valid in the file system's
// encoding: it cannot be turned into a text that opens the file again.
QString NameNotRepresentable();

// The paths that could not be listed or read, each named once, in the order
// they were met. The walk and listings below add to it when they are given
// one; the windows give none and keep their quiet behaviour.
class UnreadablePaths {
public:
    void add(const QString& path, const QString& cause);
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    const QList<UnreadablePath>& entries() const { return m_entries; }

private:
    QList<UnreadablePath> m_entries;
    QSet<QString> m_paths;
};

// What a walk or a listing tells on its way, and how it is ended. The
// windows give a pause that lets their events run at every folder and entry;
// the command-line tool gives a place for what could not be listed or read,
// and a stop.
struct WalkOptions {
    // The paths that could not be listed or read; the windows give none and
    // keep their quiet behaviour.
    UnreadablePaths* unreadable = nullptr;
    // Called at every folder listed and every entry met; it may throw to end
    // the walk.
    std::function<void()> pause;
    // Once requested, no further folder is listed and no further file handed
    // over.
    std::stop_token stop;
};

// Whether a file of a listed folder goes into the file list: names beginning
// with "~" (the temporary copies some editors leave) are left out.
bool TakesFileName(const QString& name);

// Extends the list by every subfolder below its folders, level by level: the
// given folders, then their direct subfolders (grouped by parent, parents in
// list order), then the next level, and so on. Every added path ends in the
// native separator. Hidden folders and names holding "?" are not walked, a
// folder that cannot be listed is skipped, and a folder already in the list
// (the same folder on disk, so a link back to an ancestor does not loop) is
// not walked twice. With recurse false only the direct subfolders come.
void CollectSubfolders(QStringList& folders, bool recurse, const WalkOptions& options = {});

// The names of the files in one folder that match a wildcard pattern,
// compared without case ("*" and "*.*" match every name), in name order.
// Hidden files are listed, folders are not. A folder that cannot be listed
// gives no names; a name not valid in the file system's encoding is left out.
// Both, and files whose paths are too long to open, are named as unreadable.
QStringList ListFolderFiles(const QString& folder, const QString& pattern,
                            const WalkOptions& options = {});

// The folder with exactly one final separator (a root keeps its own).
QString WithFinalSeparator(const QString& folder);
// A file's path: the folder, one separator and the name; a folder that already
// ends in a separator gets no second one.
QString JoinPath(const QString& folder, const QString& name);

// Every file of a folder tree that the file list takes (TakesFileName), in
// walk order, handed over one by one as full paths: the folder's own files
// first, then those of each deeper level, each folder's as soon as it is
// listed, so that work on them can start while the walk goes on. The same as
// CollectSubfolders followed by ListFolderFiles on each folder, in one pass.
void ForEachTreeFile(const QString& folder, const QString& pattern,
                     const std::function<void(const QString&)>& take,
                     const WalkOptions& options = {});

} // namespace textquarry::AddFolder
