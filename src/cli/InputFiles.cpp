#include "InputFiles.h"

#include "mainwindow/AddFolder.h"

#include <QFileInfo>

namespace tq::cli {

QStringList InputFilesOf(const QString& path, const QString& folderPattern) {
    if (!QFileInfo(path).isDir())
        return {path};
    return AddFolder::TreeFiles(path, folderPattern);
}

} // namespace tq::cli
