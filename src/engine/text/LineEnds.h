#pragma once

#include <QtGlobal>

// The two ways a text is cut into lines, for the line scan. A line break has
// a start (where the line's text ends) and an end (where the next line
// starts). Positions count units: bytes (Unit = char) or UTF-16 units
// (Unit = char16_t).
//   CrLfEnds: a break is a CR LF pair; a lone CR or LF stays in its line.
//   LfEnds:   a break is an LF, together with a CR right before it; a lone CR
//             stays in its line.
namespace textquarry::LineScan {

// The position of the carriage return of the first CR LF pair that starts at
// or after from, or size when there is none.
qsizetype nextBreak(const char* data, qsizetype size, qsizetype from);
qsizetype nextBreak(const char16_t* data, qsizetype size, qsizetype from);

// The start of the line that holds position: just after the last CR LF pair
// that ends at or before it, but not before floor.
qsizetype lineStart(const char* data, qsizetype position, qsizetype floor = 0);
qsizetype lineStart(const char16_t* data, qsizetype position, qsizetype floor = 0);

// How many CR LF pairs have their line feed in [from + 1, to).
qint64 countPairs(const char* data, qsizetype from, qsizetype to);
qint64 countPairs(const char16_t* data, qsizetype from, qsizetype to);

// The start of the first LF break whose line feed stands at or after from
// (its CR when one stands right before it, at from or later), or size.
qsizetype nextLineFeedBreak(const char* data, qsizetype size, qsizetype from);
qsizetype nextLineFeedBreak(const char16_t* data, qsizetype size, qsizetype from);

// Just after the last line feed before position, but not before floor.
qsizetype lineFeedLineStart(const char* data, qsizetype position, qsizetype floor = 0);
qsizetype lineFeedLineStart(const char16_t* data, qsizetype position, qsizetype floor = 0);

// How many line feeds stand in [from, to).
qint64 countLineFeeds(const char* data, qsizetype from, qsizetype to);
qint64 countLineFeeds(const char16_t* data, qsizetype from, qsizetype to);

struct CrLfEnds {
    static constexpr bool CrLfOnly = true;
    // How far before a line's start its break starts.
    static constexpr qint64 BreakLength = 2;

    template <class Unit>
    static qsizetype nextBreak(const Unit* data, qsizetype size, qsizetype from) {
        return LineScan::nextBreak(data, size, from);
    }
    template <class Unit>
    static qsizetype lineStart(const Unit* data, qsizetype position, qsizetype floor) {
        return LineScan::lineStart(data, position, floor);
    }
    // The breaks whose line's next line starts in (from, to].
    template <class Unit>
    static qint64 countBreaks(const Unit* data, qsizetype from, qsizetype to) {
        return countPairs(data, from, to);
    }
    // The length of the break that starts with this unit.
    template <class Unit> static qint64 breakLength(Unit) { return 2; }
};

struct LfEnds {
    static constexpr bool CrLfOnly = false;
    static constexpr qint64 BreakLength = 1; // the line feed alone

    template <class Unit>
    static qsizetype nextBreak(const Unit* data, qsizetype size, qsizetype from) {
        return nextLineFeedBreak(data, size, from);
    }
    template <class Unit>
    static qsizetype lineStart(const Unit* data, qsizetype position, qsizetype floor) {
        return lineFeedLineStart(data, position, floor);
    }
    template <class Unit>
    static qint64 countBreaks(const Unit* data, qsizetype from, qsizetype to) {
        return countLineFeeds(data, from, to);
    }
    template <class Unit> static qint64 breakLength(Unit first) {
        return first == Unit('\r') ? 2 : 1;
    }
};

} // namespace textquarry::LineScan
