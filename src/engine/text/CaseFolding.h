#pragma once

#include <QChar>
#include <span>

// The per-character lower-case mapping that Match Case off compares with.
namespace textquarry::CaseFolding {

// The lower case of one UTF-16 unit: one unit to one unit, so a lowered text
// keeps its length. ASCII takes a short path.
inline char16_t lowerUnit(char16_t unit) {
    if (unit < 0x80)
        return (unit >= u'A' && unit <= u'Z') ? char16_t(unit + 0x20) : unit;
    return static_cast<char16_t>(QChar::toLower(char32_t(unit)));
}

// The lowered character of every Windows-1252 byte, indexed by byte.
const char16_t* loweredByteTable();

// Every UTF-16 unit whose lower case is the given unit. Empty when the given
// unit is no lower case of anything.
std::span<const char16_t> unitsLoweringTo(char16_t lowered);

} // namespace textquarry::CaseFolding
