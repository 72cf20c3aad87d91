/*
 * Turns the command-line paths into a stream of file paths handed to a callback. ForEachInput
 * takes the option paths in order and passes each to ForEachInputFile. That function sends on
 * standard input or a single file as is, or walks a folder tree. Unlisted entries and thrown
 * failures are reported through the error callback, and they make the result false.
 */
#include "InputFiles.h"

#include "CliOptions.h"
#include "PathMessages.h"
#include "StandardInput.h"
#include "engine/system/Failure.h"
#include "engine/walk/FolderWalk.h"

#include <QFileInfo>

namespace textquarry::cli {

void ForEachInputFile(const QString& path, const QString& folderPattern,
                      const std::function<void(const QString&)>& take,
                      AddFolder::UnreadablePaths& unreadable, const std::stop_token& stop) {
    // "-" is checked first, so it never reaches the file system.
    if (path == QLatin1String("-")) {
        take(StandardInputPath());
        return;
    }
    // Anything that is not a folder, including a missing path, goes on unchecked.
    if (!QFileInfo(path).isDir()) {
        take(path);
        return;
    }
    AddFolder::ForEachTreeFile(path, folderPattern, take, {&unreadable, {}, stop});
}

bool ForEachInput(const CliOptions& options, const std::function<void(const QString&)>& take,
                  const std::function<void(const QString&)>& error, const std::stop_token& stop) {
    bool allWalked = true;
    const QString pattern = FolderPattern(options);
    const auto walkFailed = [&](const QString& path, const QString& cause) {
        // After a stop, failures stay silent but still mark the walk incomplete.
        if (!stop.stop_requested())
            error(PathProblem(path, cause));
        allWalked = false;
    };
    for (const QString& argument : options.paths) {
        if (stop.stop_requested())
            break;
        try {
            // A fresh list for each argument, so each path's unreadable entries are reported once,
            // after its own walk.
            AddFolder::UnreadablePaths unreadable;
            ForEachInputFile(argument, pattern, take, unreadable, stop);
            for (const AddFolder::UnreadablePath& entry : unreadable.entries())
                walkFailed(entry.path, entry.cause);
        } catch (const Failure& failure) {
            walkFailed(argument, failure.description());
        } catch (const std::exception& exception) {
            walkFailed(argument, QString::fromUtf8(exception.what()));
        }
    }
    return allWalked;
}

} // namespace textquarry::cli
