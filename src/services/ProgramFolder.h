#pragma once

#include <QString>
#include <QStringList>

namespace textquarry::test {
class ProgramPlacement;
}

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

// Where the folders are taken from: the running program's folder and the
// user's and the system's data folders, unless another program folder is
// placed (a test does, so that an installed copy never leaks into it); the
// data folders are then the ones placed with it.
class Placement {
public:
    // "" while the running program's folder is used.
    static const QString& programFolder() { return s_program; }
    static const QStringList& dataFolders() { return s_data; }

private:
    friend class test::ProgramPlacement;
    static QString s_program;
    static QStringList s_data;
};

} // namespace textquarry::ProgramFolder
