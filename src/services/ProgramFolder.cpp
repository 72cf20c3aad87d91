/*
 * Finds the program's folder and the ordered folders where optional files are looked up. A placed
 * program folder replaces the running program's folder, and its placed data folders replace the
 * standard ones.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace textquarry::ProgramFolder {

namespace {

// The data folder's name in every place the files are looked up.
const QString DataFolderName = QStringLiteral("textquarry");

// An empty placed program folder means the standard generic data locations; otherwise the placed
// data folders are used, even when that list is empty.
QStringList dataFolders() {
    return Placement::programFolder().isEmpty()
               ? QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)
               : Placement::dataFolders();
}

} // namespace

QString Placement::s_program;
QStringList Placement::s_data;

QString path() {
    const QString& placed = Placement::programFolder();
    return placed.isEmpty() ? QCoreApplication::applicationDirPath() : placed;
}

QStringList searchFolders() {
    const QString program = path();
    QStringList folders{program,
                        QDir::cleanPath(program + QStringLiteral("/../share/") + DataFolderName)};
    for (const QString& data : dataFolders())
        folders.append(QDir::cleanPath(data + u'/' + DataFolderName));
    // Different sources can clean to the same path; dropping the duplicates keeps each folder at
    // its first place in the search order.
    folders.removeDuplicates();
    return folders;
}

QString filePath(const QString& relative) {
    QString portable = relative;
    portable.replace(u'\\', u'/');
    for (const QString& folder : searchFolders()) {
        // QDir::filePath returns an absolute name unchanged, so an absolute argument is simply
        // checked as itself in each pass.
        const QString candidate = QDir(folder).filePath(portable);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return QDir(path()).filePath(portable);
}

} // namespace textquarry::ProgramFolder
