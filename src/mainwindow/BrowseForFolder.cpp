// Kept apart from the folder walk so that the command-line tool, which walks
// folders but never asks for one, links no dialog code.

#include "AddFolder.h"
#include "services/Platform.h"

namespace AddFolder {

QString BrowseForFolder(QWidget* owner, const QString& prompt) {
    return tq::Platform::current().browseForFolder(owner, prompt);
}

} // namespace AddFolder
