#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace textquarry::ProgramFolder {

namespace {

QString& folderForTesting() {
    static QString folder;
    return folder;
}

} // namespace

QString path() {
    const QString& testing = folderForTesting();
    return testing.isEmpty() ? QCoreApplication::applicationDirPath() : testing;
}

QString filePath(const QString& relative) {
    QString portable = relative;
    portable.replace(u'\\', u'/');
    return QDir(path()).filePath(portable);
}

void setPathForTesting(const QString& folder) {
    folderForTesting() = folder;
}

QString pathForTesting() {
    return folderForTesting();
}

} // namespace textquarry::ProgramFolder
