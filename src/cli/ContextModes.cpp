#include "ContextModes.h"

#include "engine/ModeList.h"

namespace textquarry::cli {

namespace {

// The window a mode takes; the variable mode has none of its own.
std::optional<ExtractState::ExtractionWindow> FixedWindowOf(int modeIndex) {
    return ExtractState::FixedWindowForCaption(ExtractState::ModeCaptions().at(modeIndex));
}

ExtractState::ExtractionWindow WindowFor(qint32 above, qint32 below) {
    return {-above, below};
}

} // namespace

std::optional<int> ModeForContext(qint32 above, qint32 below, std::optional<int> givenMode) {
    const ExtractState::ExtractionWindow wanted = WindowFor(above, below);
    const qsizetype modes = ExtractState::ModeCaptions().size();
    if (givenMode) {
        if (*givenMode == ExtractState::VariableModeIndex || FixedWindowOf(*givenMode) == wanted)
            return givenMode;
        return std::nullopt;
    }
    for (int index = 0; index < modes; ++index) {
        if (index != ExtractState::VariableModeIndex && FixedWindowOf(index) == wanted)
            return index;
    }
    return ExtractState::VariableModeIndex;
}

QString ContextFlagsFor(int modeIndex) {
    if (modeIndex == ExtractState::VariableModeIndex)
        return QStringLiteral("-B X -A Y");
    const std::optional<ExtractState::ExtractionWindow> window = FixedWindowOf(modeIndex);
    if (!window || window->first > 0 || window->last < 0)
        return QString();
    const int above = -window->first;
    const int below = window->last;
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
        listing += QStringLiteral("\n  %1  %2  %3")
                       .arg(index, 2)
                       .arg(flags.isEmpty() ? QStringLiteral("(-m only)") : flags, -9)
                       .arg(captions.at(index));
    }
    return listing;
}

} // namespace textquarry::cli
