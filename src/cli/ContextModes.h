#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace textquarry::cli {

// The mode for `above` lines above each match and `below` lines below it
// (-B, -A, -C): the fixed mode with exactly that window where there is one,
// otherwise the variable mode (0), whose x and y are then above and below. The fixed and the
// variable mode give the same rows for the same window; only the fixed one's name says it. When a
// mode was given as well (-m), that mode if it takes the window (the variable mode takes every
// pair), otherwise none.
std::optional<int> ModeForContext(qint32 above, qint32 below, std::optional<int> givenMode);

// The context flags that choose a mode: "-B 2", "-C 1", "-B X -A Y" for the
// variable mode; empty for the modes no flags reach (the first and second
// line below a match).
QString ContextFlagsFor(int modeIndex);

// Every mode with its flags, "  N  FLAGS  caption" a line, for the message
// that refuses a combination no mode has.
QString ContextModeListing();

} // namespace textquarry::cli
