#include "FolderWalk.h"

#include "engine/YieldPoint.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace textquarry::AddFolder {

namespace {

bool endsInSeparator(const QString& folder) {
    return folder.endsWith(QDir::separator()) || folder.endsWith(u'/');
}

// Listing order: by name without case, then with case so the order is fixed.
bool nameOrder(const QString& left, const QString& right) {
    const int order = left.compare(right, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : left < right;
}

// The identity of a folder on disk, so that a folder reached again through a
// link is recognised; "" when it cannot be resolved (a broken link).
QString canonicalKey(const QString& folder) {
    return QFileInfo(folder).canonicalFilePath();
}

// Appends the walkable direct subfolders of one folder to `found`, each with a
// final separator, and marks them visited.
void appendSubfolders(const QString& parent, QSet<QString>& visited, QStringList& found) {
    yieldPoint();
    // Without QDir::Hidden and QDir::System, hidden folders are not listed. A
    // folder that cannot be read lists nothing, so the walk goes on past it.
    QDirIterator entries(parent, QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList names;
    while (entries.hasNext()) {
        entries.next();
        names.append(entries.fileName());
    }
    std::sort(names.begin(), names.end(), nameOrder);
    for (const QString& name : names) {
        yieldPoint();
        if (name.contains(u'?'))
            continue;
        const QString path = JoinPath(parent, name);
        const QString key = canonicalKey(path);
        if (key.isEmpty() || visited.contains(key))
            continue;
        visited.insert(key);
        found.append(path + QDir::separator());
    }
}

} // namespace

void CollectSubfolders(QStringList& folders, bool recurse) {
    QSet<QString> visited;
    for (const QString& folder : std::as_const(folders)) {
        const QString key = canonicalKey(folder);
        if (!key.isEmpty())
            visited.insert(key);
    }

    // Breadth first: each pass lists the subfolders of the previous level, so
    // the new folders come level by level, grouped by parent.
    QStringList found;
    QStringList level = folders;
    while (!level.isEmpty()) {
        QStringList next;
        for (const QString& parent : std::as_const(level))
            appendSubfolders(parent, visited, next);
        found += next;
        if (!recurse)
            break;
        level = std::move(next);
    }

    folders.reserve(folders.size() + found.size());
    for (const QString& folder : std::as_const(found)) {
        yieldPoint();
        folders.append(folder);
    }
}

QStringList ListFolderFiles(const QString& folder, const QString& pattern) {
    // "*" and "*.*" mean every file, also one without a dot in its name; any
    // other pattern is one wildcard (not split at blanks or semicolons),
    // compared without case.
    const bool everyName = pattern == QLatin1String("*") || pattern == QLatin1String("*.*");
    const QRegularExpression wildcard =
        everyName ? QRegularExpression()
                  : QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
    // Without QDir::System, pipes, sockets, devices and broken links are left
    // out: reading one of them would block or fail.
    QDirIterator entries(folder, QDir::Files | QDir::Hidden);
    QStringList names;
    while (entries.hasNext()) {
        entries.next();
        const QString name = entries.fileName();
        if (everyName || wildcard.match(name).hasMatch())
            names.append(name);
    }
    std::sort(names.begin(), names.end(), nameOrder);
    return names;
}

QString WithFinalSeparator(const QString& folder) {
    return endsInSeparator(folder) ? folder : folder + QDir::separator();
}

QString JoinPath(const QString& folder, const QString& name) {
    return endsInSeparator(folder) ? folder + name : folder + QDir::separator() + name;
}

QStringList TreeFiles(const QString& folder, const QString& pattern) {
    QStringList paths;
    if (folder.isEmpty())
        return paths;
    QStringList folders{WithFinalSeparator(folder)};
    CollectSubfolders(folders, true);
    for (const QString& walked : std::as_const(folders)) {
        const QStringList names = ListFolderFiles(walked, pattern);
        for (const QString& name : names) {
            if (!name.startsWith(u'~'))
                paths.append(JoinPath(walked, name));
        }
    }
    return paths;
}

} // namespace textquarry::AddFolder
