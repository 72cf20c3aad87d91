#pragma once

#include <QLatin1String>

// Who the program is: its title, its maker and where the maker can be reached.
namespace textquarry::ProductIdentity {

// The program's title: window captions and message boxes without a title.
inline constexpr QLatin1String ApplicationTitle("Textquarry");
// The maker's name, under which the per-user settings are stored.
inline constexpr QLatin1String MakerName("Velmorra");
inline constexpr QLatin1String SupportAddress("support@velmorra.example");
inline constexpr QLatin1String WebSiteAddress("https://velmorra.example/textquarry");

} // namespace textquarry::ProductIdentity
