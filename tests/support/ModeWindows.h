#pragma once

#include "engine/search/SearchRequest.h"

#include <optional>

// The modes as the tests look at them: by their captions.
namespace textquarry::ExtractState {

inline constexpr int VariableModeIndex = int(ExtractionMode::LineAndXAboveYBelow);

// The fixed window of a caption, compared exactly; none for the variable mode
// and for any other text.
inline std::optional<ExtractionWindow> FixedWindowForCaption(const QString& caption) {
    const std::optional<ExtractionMode> mode = ModeForCaption(caption);
    if (!mode || *mode == ExtractionMode::LineAndXAboveYBelow)
        return std::nullopt;
    return WindowOf(*mode, 0, 0);
}

inline bool IsVariableModeCaption(const QString& caption) {
    return ModeForCaption(caption) == ExtractionMode::LineAndXAboveYBelow;
}

} // namespace textquarry::ExtractState
