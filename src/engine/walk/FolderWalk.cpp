#include "FolderWalk.h"

#include "engine/system/FolderHandle.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <stop_token>
#include <vector>

namespace textquarry::AddFolder {

namespace {

// Folders held open at once while a level waits to be listed. A deep tree
// needs one a level; the rest of a wide level is opened by path, which is
// cheap there since its paths are short.
constexpr int MostHandlesKept = 64;

bool endsInSeparator(const QString& folder) {
    return folder.endsWith(QDir::separator()) || folder.endsWith(u'/');
}

// Listing order: by name without case, then with case so the order is fixed.
bool nameOrder(const FolderEntry& left, const FolderEntry& right) {
    const int order = left.name.compare(right.name, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : left.name < right.name;
}

void note(UnreadablePaths* unreadable, const QString& path, const QString& cause) {
    if (unreadable != nullptr)
        unreadable->add(path, cause);
}

// "*" and "*.*" mean every file, also one without a dot in its name; any
// other pattern is one wildcard (not split at blanks or semicolons), compared
// without case.
class FilePattern {
public:
    explicit FilePattern(const QString& pattern)
        : m_everyName(pattern == QLatin1String("*") || pattern == QLatin1String("*.*")) {
        if (!m_everyName)
            m_wildcard = QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
    }
    bool matches(const QString& name) const {
        return m_everyName || m_wildcard.match(name).hasMatch();
    }

private:
    bool m_everyName;
    QRegularExpression m_wildcard;
};

// One folder's entries as the walk uses them, each kind in listing order:
// the subfolders that are not hidden, and the files (pipes, sockets, devices
// and broken links are neither: reading one would block or fail).
struct FolderListing {
    std::vector<FolderEntry> subfolders;
    std::vector<FolderEntry> files;
};

FolderListing readListing(FolderHandle& handle, const QString& path, bool withFiles,
                          UnreadablePaths* unreadable) {
    FolderListing listing;
    const bool complete = handle.readEntries([&](const FolderEntry& entry) {
        if (entry.kind == EntryKind::Folder && !entry.name.startsWith(u'.'))
            listing.subfolders.push_back(entry);
        else if (entry.kind == EntryKind::File && withFiles)
            listing.files.push_back(entry);
    });
    // What was read before a listing broke off is still used.
    if (!complete)
        note(unreadable, path, handle.failure());
    std::sort(listing.subfolders.begin(), listing.subfolders.end(), nameOrder);
    std::sort(listing.files.begin(), listing.files.end(), nameOrder);
    return listing;
}

// The names of the listed files that match; a name that cannot be used is
// left out and named, a path too long to open is kept and named.
QStringList matchingFiles(const FolderListing& listing, const QString& folder,
                          const FilePattern& pattern, UnreadablePaths* unreadable) {
    QStringList names;
    for (const FolderEntry& file : listing.files) {
        if (!pattern.matches(file.name))
            continue;
        const QString path = JoinPath(folder, file.name);
        if (!file.representable) {
            note(unreadable, path, NameNotRepresentable());
            continue;
        }
        if (IsPathTooLong(path))
            note(unreadable, path, QStringLiteral("File name too long"));
        names.append(file.name);
    }
    return names;
}

// A folder waiting for its level: its path as the folder list holds it, and
// the folder itself when its parent could keep it open.
struct PendingFolder {
    QString path;
    FolderHandle handle;
};

// The walk over a tree, level by level, each folder listed once through its
// handle: its subfolders make the next level, and when a pattern is given
// the paths of its matching files ("~" names left out) go to `takeFile`.
class TreeWalk {
public:
    using FileTaker = std::function<void(const QString&)>;
    explicit TreeWalk(const WalkOptions& options, const FilePattern* files = nullptr,
                      FileTaker takeFile = {})
        : m_options(options), m_unreadable(options.unreadable), m_files(files),
          m_takeFile(std::move(takeFile)) {}

    // The new folders below the given ones, in walk order.
    QStringList walk(const QStringList& folders, bool recurse);

private:
    void listFolder(PendingFolder& folder, std::vector<PendingFolder>& next, bool keepHandles);
    void addSubfolder(const FolderHandle& parent, const QString& parentPath,
                      const FolderEntry& entry, std::vector<PendingFolder>& next, bool keepHandles);
    void keep(PendingFolder& folder, FolderHandle handle);

    void pause() const {
        if (m_options.pause)
            m_options.pause();
    }

    const WalkOptions& m_options;
    UnreadablePaths* m_unreadable;
    const FilePattern* m_files;
    FileTaker m_takeFile;
    QSet<QByteArray> m_visited;
    int m_handlesKept = 0;
};

QStringList TreeWalk::walk(const QStringList& folders, bool recurse) {
    std::vector<PendingFolder> level;
    for (const QString& folder : folders) {
        PendingFolder pending{folder, {}};
        FolderHandle handle = FolderHandle::open(folder);
        const QByteArray identity = handle.identity();
        if (!identity.isEmpty())
            m_visited.insert(identity);
        keep(pending, std::move(handle));
        level.push_back(std::move(pending));
    }

    QStringList found;
    while (!level.empty()) {
        std::vector<PendingFolder> next;
        for (PendingFolder& folder : level)
            listFolder(folder, next, recurse);
        for (const PendingFolder& folder : next)
            found.append(folder.path);
        if (!recurse)
            break;
        level = std::move(next);
    }
    return found;
}

void TreeWalk::keep(PendingFolder& folder, FolderHandle handle) {
    if (handle.isOpen() && m_handlesKept < MostHandlesKept) {
        folder.handle = std::move(handle);
        ++m_handlesKept;
    }
}

void TreeWalk::listFolder(PendingFolder& folder, std::vector<PendingFolder>& next,
                          bool keepHandles) {
    pause();
    if (m_options.stop.stop_requested())
        return;
    FolderHandle handle = std::move(folder.handle);
    if (handle.isOpen())
        --m_handlesKept;
    else
        handle = FolderHandle::open(folder.path);
    const FolderListing listing =
        readListing(handle, folder.path, m_files != nullptr, m_unreadable);
    for (const FolderEntry& entry : listing.subfolders) {
        pause();
        addSubfolder(handle, folder.path, entry, next, keepHandles);
    }
    if (m_files == nullptr)
        return;
    for (const QString& name : matchingFiles(listing, folder.path, *m_files, m_unreadable)) {
        if (m_options.stop.stop_requested())
            return;
        if (TakesFileName(name))
            m_takeFile(JoinPath(folder.path, name));
    }
}

void TreeWalk::addSubfolder(const FolderHandle& parent, const QString& parentPath,
                            const FolderEntry& entry, std::vector<PendingFolder>& next,
                            bool keepHandles) {
    if (entry.name.contains(u'?'))
        return;
    const QString path = JoinPath(parentPath, entry.name);
    if (!entry.representable) {
        note(m_unreadable, path, NameNotRepresentable());
        return;
    }
    QString failure;
    const QByteArray identity = parent.childIdentity(entry.name, &failure);
    if (identity.isEmpty()) {
        if (!failure.isEmpty())
            note(m_unreadable, path, failure);
        return;
    }
    if (m_visited.contains(identity))
        return;
    m_visited.insert(identity);
    PendingFolder child{path + QDir::separator(), {}};
    // A folder too long to open by path stays in the list, as any folder
    // does, but is not listed: nothing below it could be opened either.
    if (keepHandles && !IsPathTooLong(path))
        keep(child, parent.openChild(entry.name));
    next.push_back(std::move(child));
}

} // namespace

QString NameNotRepresentable() {
    return QStringLiteral("Name not valid in the file system's encoding");
}

void UnreadablePaths::add(const QString& path, const QString& cause) {
    if (m_paths.contains(path))
        return;
    m_paths.insert(path);
    m_entries.append({path, cause});
}

bool TakesFileName(const QString& name) {
    return !name.startsWith(u'~');
}

void CollectSubfolders(QStringList& folders, bool recurse, const WalkOptions& options) {
    const QStringList found = TreeWalk(options).walk(folders, recurse);
    folders.reserve(folders.size() + found.size());
    for (const QString& folder : found) {
        if (options.pause)
            options.pause();
        folders.append(folder);
    }
}

QStringList ListFolderFiles(const QString& folder, const QString& pattern,
                            const WalkOptions& options) {
    FolderHandle handle = FolderHandle::open(folder);
    const FolderListing listing = readListing(handle, folder, true, options.unreadable);
    return matchingFiles(listing, folder, FilePattern(pattern), options.unreadable);
}

QString WithFinalSeparator(const QString& folder) {
    return endsInSeparator(folder) ? folder : folder + QDir::separator();
}

QString JoinPath(const QString& folder, const QString& name) {
    return endsInSeparator(folder) ? folder + name : folder + QDir::separator() + name;
}

void ForEachTreeFile(const QString& folder, const QString& pattern,
                     const std::function<void(const QString&)>& take, const WalkOptions& options) {
    if (folder.isEmpty())
        return;
    const FilePattern files(pattern);
    TreeWalk(options, &files, take).walk({WithFinalSeparator(folder)}, true);
}

} // namespace textquarry::AddFolder
