#include "InputFiles.h"

#include "engine/FolderWalk.h"

#include <QFileInfo>

namespace textquarry::cli {

void ForEachInputFile(const QString& path, const QString& folderPattern,
                      const std::function<void(const QString&)>& take,
                      AddFolder::UnreadablePaths& unreadable, const std::stop_token& stop) {
    if (!QFileInfo(path).isDir()) {
        take(path);
        return;
    }
    AddFolder::ForEachTreeFile(path, folderPattern, take, &unreadable, stop);
}

} // namespace textquarry::cli
