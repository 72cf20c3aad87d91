#pragma once

#include <QString>

class QWidget;

namespace textquarry::AddFolder {

// The folder the user picks in the folder dialog, "" when it is cancelled.
QString BrowseForFolder(QWidget* owner, const QString& prompt);

} // namespace textquarry::AddFolder
