/*
 * Words paths for the tool's messages. It shows standard input by name and turns descriptions of
 * the form "cause: PATH" round to "PATH: cause".
 */
#include "PathMessages.h"

#include "StandardInput.h"

#include <QDir>

namespace textquarry::cli {

QString ShownPath(const QString& path) {
    return path == StandardInputPath() ? QStringLiteral("(standard input)")
                                       : QDir::toNativeSeparators(path);
}

QString PathProblem(const QString& path, const QString& description) {
    const QString native = QDir::toNativeSeparators(path);
    const QString named = QStringLiteral(": ") + native;
    QString cause = description;
    // For example, with path a/b, "Permission denied: a/b" becomes "a/b: Permission denied". The
    // size check keeps a description that is only ": a/b" whole.
    if (cause.startsWith(native + QStringLiteral(": ")))
        cause.remove(0, named.size());
    else if (cause.endsWith(named) && cause.size() > named.size())
        cause.chop(named.size());
    return ShownPath(path) + QStringLiteral(": ") + cause;
}

} // namespace textquarry::cli
