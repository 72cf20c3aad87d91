#pragma once

#include <QString>

namespace textquarry::ProgramFolder {

// The folder that holds the program, where the optional files are looked up.
QString path();
// A file or folder beside the program, for example filePath("HAND-M.CUR") or
// filePath("x/o.cjs"); "\\" separates folders as "/" does.
QString filePath(const QString& relative);
// Tests point the program folder elsewhere; "" returns to the real one.
void setPathForTesting(const QString& folder);
// The folder set for testing, "" when none is.
QString pathForTesting();

} // namespace textquarry::ProgramFolder
