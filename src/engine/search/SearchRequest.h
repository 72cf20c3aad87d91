#pragma once

#include "Extractors.h"
#include "engine/text/TextFormat.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace textquarry {

// The twelve extraction modes, in the order the mode list shows them.
enum class ExtractionMode {
    LineAndXAboveYBelow, // the variable mode: x lines above, y below
    EntireLine,
    LineAnd1Above,
    LineAnd2Above,
    LineAnd3Above,
    LineAnd1Below,
    LineAnd2Below,
    LineAnd3Below,
    LineAnd3Above1Below,
    LineAnd1Above1Below,
    FirstLineBelow,
    SecondLineBelow,
};
inline constexpr int ModeCount = 12;

// The mode at a position of the mode list, counted from 0; none outside it.
std::optional<ExtractionMode> ModeAt(int index);
int IndexOf(ExtractionMode mode);

// The lines around a matching line that a mode takes; only the variable
// mode takes the counts (negative counts act as 0).
ExtractState::ExtractionWindow WindowOf(ExtractionMode mode, qint32 linesAbove, qint32 linesBelow);

// What one search looks for, made in one place from the main window's
// controls or from the command line.
struct SearchRequest {
    QString word;
    bool matchCase = false;
    ExtractionMode mode = ExtractionMode::EntireLine;
    qint32 linesAbove = 0; // x: the variable mode only
    qint32 linesBelow = 0; // y: the variable mode only
    TextFormat textFormat = TextFormat::Windows;

    ExtractState::ExtractionWindow window() const { return WindowOf(mode, linesAbove, linesBelow); }
    friend bool operator==(const SearchRequest&, const SearchRequest&) = default;
};

} // namespace textquarry

namespace textquarry::ExtractState {

// The twelve mode captions in the order the mode list shows them; a mode's
// caption is the one at its index.
const QStringList& ModeCaptions();
// The mode a caption names, compared exactly; none for any other text.
std::optional<ExtractionMode> ModeForCaption(const QString& caption);

} // namespace textquarry::ExtractState
