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

// Extends the list by every subfolder below its folders, level by level: the
// given folders, then their direct subfolders (grouped by parent, parents in
// list order), then the next level, and so on. Every added path ends in the
// native separator. Hidden folders and names holding "?" are not walked, a
// folder that cannot be listed is skipped, and a folder already in the list
// (the same folder on disk, so a link back to an ancestor does not loop) is
// not walked twice. With recurse false only the direct subfolders come.
// Folders that cannot be listed and subfolder names that cannot be used are
// left out as before and named in `unreadable` when one is given.
void CollectSubfolders(QStringList& folders, bool recurse, UnreadablePaths* unreadable = nullptr);

// The names of the files in one folder that match a wildcard pattern,
// compared without case ("*" and "*.*" match every name), in name order.
// Hidden files are listed, folders are not. A folder that cannot be listed
// gives no names; a name not valid in the file system's encoding is left out.
// Both, and files whose paths are too long to open, are named in
// `unreadable` when one is given.
QStringList ListFolderFiles(const QString& folder, const QString& pattern,
                            UnreadablePaths* unreadable = nullptr);

// The folder with exactly one final separator (a root keeps its own).
QString WithFinalSeparator(const QString& folder);
// A file's path: the folder, one separator and the name; a folder that already
// ends in a separator gets no second one.
QString JoinPath(const QString& folder, const QString& name);

// Every file of a folder tree in walk order, as full paths: the folder's own
// files first, then those of each deeper level. Names beginning with "~" are
// left out. The same as CollectSubfolders followed by ListFolderFiles on each
// folder, in one pass, naming in `unreadable` what those two would.
QStringList TreeFiles(const QString& folder, const QString& pattern,
                      UnreadablePaths* unreadable = nullptr);
// The same files handed over one by one, each folder's as soon as it is
// listed, so that work on them can start while the walk goes on. Once stop
// is requested no further folder is listed and no further file handed over.
void ForEachTreeFile(const QString& folder, const QString& pattern,
                     const std::function<void(const QString&)>& take,
                     UnreadablePaths* unreadable = nullptr, const std::stop_token& stop = {});

} // namespace textquarry::AddFolder
