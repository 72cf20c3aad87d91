#include "InputFiles.h"

#include "engine/Failure.h"

#include <QFileInfo>

namespace tq::cli {

QStringList InputFilesOf(const QString& path, const QString& folderPattern) {
    Q_UNUSED(folderPattern)
    if (!QFileInfo(path).isDir())
        return {path};
    // TODO: walk the tree with the folder walk of the main window's file list
    // (mainwindow/AddFolder.h) once that lands.
    throwFailure(QStringLiteral("folders are not supported yet"));
}

} // namespace tq::cli
