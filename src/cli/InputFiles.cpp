#include "InputFiles.h"

#include "engine/FolderWalk.h"

#include <QFileInfo>

namespace textquarry::cli {

void ForEachInputFile(const QString& path, const QString& folderPattern,
                      const std::function<void(const QString&)>& take) {
    if (!QFileInfo(path).isDir()) {
        take(path);
        return;
    }
    QStringList folders{AddFolder::WithFinalSeparator(path)};
    AddFolder::CollectSubfolders(folders, true);
    for (const QString& folder : std::as_const(folders)) {
        for (const QString& name : AddFolder::ListFolderFiles(folder, folderPattern)) {
            if (!name.startsWith(u'~'))
                take(AddFolder::JoinPath(folder, name));
        }
    }
}

} // namespace textquarry::cli
