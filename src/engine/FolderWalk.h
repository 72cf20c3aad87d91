#pragma once

#include <QString>
#include <QStringList>

// The folder operations of the file list without a window: the walk over a
// folder tree and the listing of one folder's files. The folder dialog of the
// same module is in services/BrowseForFolder.h.
namespace textquarry::AddFolder {

// Extends the list by every subfolder below its folders, level by level: the
// given folders, then their direct subfolders (grouped by parent, parents in
// list order), then the next level, and so on. Every added path ends in the
// native separator. Hidden folders and names holding "?" are not walked, a
// folder that cannot be listed is skipped, and a folder already in the list
// (compared by canonical path, so a link back to an ancestor does not loop)
// is not walked twice. With recurse false only the direct subfolders come.
void CollectSubfolders(QStringList& folders, bool recurse);

// The names of the files in one folder that match a wildcard pattern,
// compared without case ("*" and "*.*" match every name), in name order.
// Hidden files are listed, folders are not.
QStringList ListFolderFiles(const QString& folder, const QString& pattern);

// The folder with exactly one final separator (a root keeps its own).
QString WithFinalSeparator(const QString& folder);
// A file's path: the folder, one separator and the name; a folder that already
// ends in a separator gets no second one.
QString JoinPath(const QString& folder, const QString& name);

// Every file of a folder tree in walk order, as full paths: the folder's own
// files first, then those of each deeper level. Names beginning with "~" are
// left out.
QStringList TreeFiles(const QString& folder, const QString& pattern);

} // namespace textquarry::AddFolder
