#include "UnitSource.h"

#include "engine/system/Failure.h"

#include <QDir>

namespace textquarry {

// Builds the failure message for a file read short or changed, its path in native separators;
// throwChangedWhileRead raises it.
QString changedWhileRead(const QString& path) {
    return QStringLiteral("Changed while it was read: %1").arg(QDir::toNativeSeparators(path));
}

void throwChangedWhileRead(const QString& path) {
    throwFailure(changedWhileRead(path));
}

} // namespace textquarry
