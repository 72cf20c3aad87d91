#pragma once

#include <QLatin1String>

// The keys of the per-user settings store, spelled as they are stored. The
// section they live in is the program's title.
namespace textquarry::SettingsKey {

inline constexpr QLatin1String Text1("Text1");
inline constexpr QLatin1String Check1("Check1");
inline constexpr QLatin1String Combo1("Combo1");
inline constexpr QLatin1String Combo2("Combo2");
inline constexpr QLatin1String Combo3("Combo3");
inline constexpr QLatin1String OutputFolder("Output Folder");
inline constexpr QLatin1String Extension("Extension");
inline constexpr QLatin1String ShowAgain("ShowAgain");
// The text format files are read and results saved in: "windows" (the
// default) or "linux".
inline constexpr QLatin1String TextFormat("Text Format");

} // namespace textquarry::SettingsKey
