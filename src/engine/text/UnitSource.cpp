#include "UnitSource.h"

#include "engine/system/Failure.h"

#include <QDir>

namespace textquarry {

void throwChangedWhileRead(const QString& path) {
    throwFailure(
        QStringLiteral("Changed while it was read: %1").arg(QDir::toNativeSeparators(path)));
}

} // namespace textquarry
