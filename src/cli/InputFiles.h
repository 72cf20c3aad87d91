#pragma once

#include <QString>
#include <QStringList>

namespace tq::cli {

// The files one command-line path stands for: a folder brings the files of
// its whole tree that match the pattern, in walk order; anything else is
// taken as a file path as it is. Throws Failure when a folder cannot be
// walked.
QStringList InputFilesOf(const QString& path, const QString& folderPattern);

} // namespace tq::cli
