#pragma once

#include <QString>

namespace textquarry::cli {

// How a path is named in rows and messages: "(standard input)" for standard
// input, any other path as it was given, with native separators.
QString ShownPath(const QString& path);

// A problem with a path as the tool words it, "PATH: cause": a description in
// the engine's form, "cause: PATH", is turned round; one that does not name
// the path gets it in front.
QString PathProblem(const QString& path, const QString& description);

} // namespace textquarry::cli
