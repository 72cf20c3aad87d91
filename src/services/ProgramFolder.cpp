#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace textquarry::ProgramFolder {

namespace {

// The data folder's name in every place the files are looked up.
const QString DataFolderName = QStringLiteral("textquarry");

struct TestingFolders {
    QString program;
    QStringList data;
};

TestingFolders& foldersForTesting() {
    static TestingFolders folders;
    return folders;
}

QStringList dataFolders() {
    const TestingFolders& testing = foldersForTesting();
    return testing.program.isEmpty()
               ? QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)
               : testing.data;
}

} // namespace

QString path() {
    const QString& testing = foldersForTesting().program;
    return testing.isEmpty() ? QCoreApplication::applicationDirPath() : testing;
}

QStringList searchFolders() {
    const QString program = path();
    QStringList folders{program,
                        QDir::cleanPath(program + QStringLiteral("/../share/") + DataFolderName)};
    for (const QString& data : dataFolders())
        folders.append(QDir::cleanPath(data + u'/' + DataFolderName));
    folders.removeDuplicates();
    return folders;
}

QString filePath(const QString& relative) {
    QString portable = relative;
    portable.replace(u'\\', u'/');
    for (const QString& folder : searchFolders()) {
        const QString candidate = QDir(folder).filePath(portable);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return QDir(path()).filePath(portable);
}

void setPathForTesting(const QString& folder, const QStringList& dataFolders) {
    foldersForTesting() = {folder, dataFolders};
}

QString pathForTesting() {
    return foldersForTesting().program;
}

} // namespace textquarry::ProgramFolder
