/*
 * Builds, on first use, the tables behind comparison without case: the lowered character of each
 * Windows-1252 byte and, for every UTF-16 unit, the units that lower to it. The inverse map is a
 * counting sort over all 65536 units.
 */
#include "CaseFolding.h"

#include "Windows1252.h"

#include <array>
#include <vector>

namespace textquarry::CaseFolding {

namespace {

constexpr int UnitCount = 0x10000;

// For each unit, the units that lower to it, stored back to back: the members
// of unit u are members[offsets[u]] up to members[offsets[u + 1]].
struct LoweringClasses {
    std::vector<quint32> offsets;
    std::vector<char16_t> members;

    LoweringClasses() : offsets(UnitCount + 1, 0), members(UnitCount) {
        std::vector<char16_t> lowered(UnitCount);
        for (int unit = 0; unit < UnitCount; ++unit) {
            lowered[unit] = lowerUnit(static_cast<char16_t>(unit));
            // Counting into the slot after the lowered value lets the prefix sum below leave each
            // class starting at offsets[u] and ending at offsets[u + 1].
            ++offsets[lowered[unit] + 1];
        }
        for (int unit = 0; unit < UnitCount; ++unit)
            offsets[unit + 1] += offsets[unit];
        std::vector<quint32> next(offsets.begin(), offsets.end() - 1);
        // Units are placed in ascending order, so each class is sorted: 0x41 stands before 0x61 in
        // the class of 'a'.
        for (int unit = 0; unit < UnitCount; ++unit)
            members[next[lowered[unit]]++] = static_cast<char16_t>(unit);
    }
};

} // namespace

const char16_t* loweredByteTable() {
    // A function-local static is built once, on the first call.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> lowered{};
        for (int byte = 0; byte < 256; ++byte)
            lowered[byte] = lowerUnit(Windows1252::toUnicode(static_cast<unsigned char>(byte)));
        return lowered;
    }();
    return table.data();
}

std::span<const char16_t> unitsLoweringTo(char16_t lowered) {
    static const LoweringClasses classes;
    const quint32 begin = classes.offsets[lowered];
    const quint32 end = classes.offsets[lowered + 1];
    return {classes.members.data() + begin, end - begin};
}

} // namespace textquarry::CaseFolding
