#pragma once

#include "engine/walk/FolderWalk.h"

#include <QString>
#include <functional>
#include <stop_token>

namespace textquarry::cli {

struct CliOptions;

// Hands over, one by one, the files one command-line path stands for. "-" is
// standard input (StandardInputPath()). A folder brings the files of its
// whole tree that match the pattern, walked as the file list walks a folder:
// its own files first, then each deeper level, names beginning with "~" and
// hidden folders left out; each folder's files go as soon as it is listed.
// Anything else is taken as a file path as it is (a missing one is named
// when it is searched). Folders that cannot be listed and names that cannot
// be opened are added to `unreadable`. Once stop is requested the walk ends.
void ForEachInputFile(const QString& path, const QString& folderPattern,
                      const std::function<void(const QString&)>& take,
                      AddFolder::UnreadablePaths& unreadable, const std::stop_token& stop = {});

// The files of every path the options name, in order, as ForEachInputFile
// hands them over. Each path that could not be walked or listed is named
// through `error` ("PATH: cause") unless stop was requested. Returns false
// when something could not be walked.
bool ForEachInput(const CliOptions& options, const std::function<void(const QString&)>& take,
                  const std::function<void(const QString&)>& error,
                  const std::stop_token& stop = {});

} // namespace textquarry::cli
