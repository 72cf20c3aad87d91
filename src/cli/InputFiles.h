#pragma once

#include <QString>
#include <QStringList>

namespace textquarry::cli {

// The files one command-line path stands for. A folder brings the files of
// its whole tree that match the pattern, walked as the file list walks a
// folder: its own files first, then each deeper level, names beginning with
// "~" and hidden folders left out. Anything else is taken as a file path as
// it is (a missing one then reads as the empty text).
QStringList InputFilesOf(const QString& path, const QString& folderPattern);

} // namespace textquarry::cli
