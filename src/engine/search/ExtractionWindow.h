#pragma once

#include <QtGlobal>
#include <algorithm>

namespace textquarry::ExtractState {

// The positions, relative to a matching line, whose lines make up its block:
// every offset from first to last. Offset 0 is the matching line.
struct ExtractionWindow {
    int first = 0;
    int last = 0;

    friend bool operator==(const ExtractionWindow&, const ExtractionWindow&) = default;
};

// The fixed windows of the eleven fixed modes.
namespace Window {
inline constexpr ExtractionWindow EntireLine{0, 0};
inline constexpr ExtractionWindow LineAnd1Above{-1, 0};
inline constexpr ExtractionWindow LineAnd2Above{-2, 0};
inline constexpr ExtractionWindow LineAnd3Above{-3, 0};
inline constexpr ExtractionWindow LineAnd3Above1Below{-3, 1};
inline constexpr ExtractionWindow LineAnd1Above1Below{-1, 1};
inline constexpr ExtractionWindow LineAnd1Below{0, 1};
inline constexpr ExtractionWindow LineAnd2Below{0, 2};
inline constexpr ExtractionWindow LineAnd3Below{0, 3};
inline constexpr ExtractionWindow FirstLineBelow{1, 1};
inline constexpr ExtractionWindow SecondLineBelow{2, 2};
} // namespace Window

// The window of the variable mode; negative counts act as 0.
inline ExtractionWindow WindowAboveBelow(qint32 above, qint32 below) {
    return {-std::max(above, 0), std::max(below, 0)};
}

} // namespace textquarry::ExtractState
