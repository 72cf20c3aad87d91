#include "BrowseForFolder.h"

#include "Platform.h"

namespace textquarry::AddFolder {

// Hands the folder dialog to the current platform's implementation.
QString BrowseForFolder(QWidget* owner, const QString& prompt) {
    return Platform::current().browseForFolder(owner, prompt);
}

} // namespace textquarry::AddFolder
