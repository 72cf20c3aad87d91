#include "InputFiles.h"

#include "engine/FolderWalk.h"

#include <QFileInfo>

namespace textquarry::cli {

QStringList InputFilesOf(const QString& path, const QString& folderPattern) {
    if (!QFileInfo(path).isDir())
        return {path};
    return AddFolder::TreeFiles(path, folderPattern);
}

} // namespace textquarry::cli
