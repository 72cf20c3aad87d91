#pragma once

namespace textquarry {

// The window pointer values: default arrow, arrow, busy, custom image.
namespace Pointer {
inline constexpr int Default = 0;
inline constexpr int Arrow = 1;
inline constexpr int Busy = 11;
inline constexpr int Custom = 99;
} // namespace Pointer

} // namespace textquarry
