/*
 * Maps grep-style context counts to extraction modes and back. A pair of counts becomes a window
 * {-above, below}, which is compared with each fixed mode's window. The variable mode is the
 * fallback, since it takes any pair. ContextFlagsFor goes the other way, and ContextModeListing
 * uses it to print every mode with its flags.
 */
#include "ContextModes.h"

#include "engine/search/SearchRequest.h"

namespace textquarry::cli {

namespace {

// The variable mode's index, skipped when matching windows because FixedWindowOf gives it none.
constexpr int VariableModeIndex = int(ExtractionMode::LineAndXAboveYBelow);

// The window a mode takes; the variable mode has none of its own.
std::optional<ExtractState::ExtractionWindow> FixedWindowOf(int modeIndex) {
    const std::optional<ExtractionMode> mode = ModeAt(modeIndex);
    if (!mode || *mode == ExtractionMode::LineAndXAboveYBelow)
        return std::nullopt;
    return WindowOf(*mode, 0, 0);
}

ExtractState::ExtractionWindow WindowFor(qint32 above, qint32 below) {
    // Lines above count as negative, so -B 2 -A 1 gives {-2, 1}.
    return {-above, below};
}

} // namespace

std::optional<int> ModeForContext(qint32 above, qint32 below, std::optional<int> givenMode) {
    const ExtractState::ExtractionWindow wanted = WindowFor(above, below);
    const qsizetype modes = ModeCount;
    if (givenMode) {
        // A given variable mode takes any pair, but a fixed mode takes only its own window; -m
        // with a fixed mode and other counts yields no mode.
        if (*givenMode == VariableModeIndex || FixedWindowOf(*givenMode) == wanted)
            return givenMode;
        return std::nullopt;
    }
    // The lowest fixed index with the wanted window wins.
    for (int index = 0; index < modes; ++index) {
        if (index != VariableModeIndex && FixedWindowOf(index) == wanted)
            return index;
    }
    return VariableModeIndex;
}

QString ContextFlagsFor(int modeIndex) {
    if (modeIndex == VariableModeIndex)
        return QStringLiteral("-B X -A Y");
    const std::optional<ExtractState::ExtractionWindow> window = FixedWindowOf(modeIndex);
    // A window that starts after the match line or ends before it cannot be written as -B/-A
    // counts, so it gets no flags.
    if (!window || window->first > 0 || window->last < 0)
        return QString();
    const int above = -window->first;
    const int below = window->last;
    // For example, {-1, 1} gives "-C 1", while {-2, 0} gives "-B 2" because a zero count is left
    // out.
    if (above == below)
        return QStringLiteral("-C %1").arg(above);
    QStringList flags;
    if (above > 0)
        flags << QStringLiteral("-B %1").arg(above);
    if (below > 0)
        flags << QStringLiteral("-A %1").arg(below);
    return flags.join(QLatin1Char(' '));
}

QString ContextModeListing() {
    QString listing;
    const QStringList& captions = ExtractState::ModeCaptions();
    for (int index = 0; index < captions.size(); ++index) {
        const QString flags = ContextFlagsFor(index);
        // The index is right-aligned in 2 columns and the flags left-aligned in 9, since a
        // negative width pads on the right.
        listing += QStringLiteral("\n  %1  %2  %3")
                       .arg(index, 2)
                       .arg(flags.isEmpty() ? QStringLiteral("(-m only)") : flags, -9)
                       .arg(captions.at(index));
    }
    return listing;
}

} // namespace textquarry::cli
