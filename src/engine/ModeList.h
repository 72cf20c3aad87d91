#pragma once

#include "Extractors.h"

#include <QStringList>
#include <optional>

namespace textquarry::ExtractState {

// The twelve mode captions in the order the mode list shows them. Index 0 is
// the variable mode ("x line(s) above and y line(s) below").
const QStringList& ModeCaptions();
inline constexpr int VariableModeIndex = 0;

// The fixed window of a caption, compared exactly; none for the variable mode
// and for any other text.
std::optional<ExtractionWindow> FixedWindowForCaption(const QString& caption);
bool IsVariableModeCaption(const QString& caption);

} // namespace textquarry::ExtractState
