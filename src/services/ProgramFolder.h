#pragma once

#include <QString>
#include <QStringList>

namespace textquarry::ProgramFolder {

// The folder that holds the program.
QString path();
// Where the optional files are looked up, in order: beside the program (the
// build tree, or a copy unpacked anywhere), then share/textquarry relative to
// it (an installed program, whatever the prefix), then the textquarry folder
// of each data folder (XDG_DATA_HOME, then XDG_DATA_DIRS).
QStringList searchFolders();
// An optional file or folder, for example filePath("HAND-M.CUR") or
// filePath("x/o.cjs"); "\\" separates folders as "/" does. The first of the
// search folders that holds it gives the path; when none does, the path
// beside the program, so that a missing file reads as missing.
QString filePath(const QString& relative);
// Tests point the program folder elsewhere; "" returns to the real one. While
// a folder is set for testing, the data folders are the given ones (none by
// default) instead of the user's and the system's, so that an installed copy
// of the program never leaks into a test.
void setPathForTesting(const QString& folder, const QStringList& dataFolders = {});
// The folder set for testing, "" when none is.
QString pathForTesting();

} // namespace textquarry::ProgramFolder
