/*
 * Maps extraction modes to list positions, windows and captions through one table ordered like the
 * enumeration. Index and mode convert by plain casts, WindowOf reads a fixed mode's window from
 * the table but builds the variable mode's from the counts, and the captions are read from the
 * same table.
 */
#include "SearchRequest.h"

#include <array>

namespace textquarry {

namespace {

// The variable mode's entry holds an empty window that WindowOf never reads.
struct ModeEntry {
    const char16_t* caption;
    ExtractState::ExtractionWindow window; // the fixed modes'
};

// The modes in the order of the enumeration and of the mode list.
using namespace ExtractState::Window;
// Entry i must describe the mode whose enumeration value is i, since every lookup indexes by that
// value.
constexpr std::array<ModeEntry, ModeCount> Modes = {{
    {u"Extract line which contains search word and x line(s) above and y line(s) below", {}},
    {u"Extract entire line which contains search word", EntireLine},
    {u"Extract entire line which contains search word and 1 line above", LineAnd1Above},
    {u"Extract entire line which contains search word and 2 lines above", LineAnd2Above},
    {u"Extract entire line which contains search word and 3 lines above", LineAnd3Above},
    {u"Extract entire line which contains search word and 1 line below", LineAnd1Below},
    {u"Extract entire line which contains search word and 2 lines below", LineAnd2Below},
    {u"Extract entire line which contains search word and 3 lines below", LineAnd3Below},
    {u"Extract entire line which contains search word and 3 lines above and 1 line below",
     LineAnd3Above1Below},
    {u"Extract entire line which contains search word and 1 line above and 1 line below",
     LineAnd1Above1Below},
    {u"Extract 1st line below search word", FirstLineBelow},
    {u"Extract 2nd line below search word", SecondLineBelow},
}};

} // namespace

std::optional<ExtractionMode> ModeAt(int index) {
    // For example, -1 and 12 give none, while 11 gives SecondLineBelow.
    if (index < 0 || index >= ModeCount)
        return std::nullopt;
    return static_cast<ExtractionMode>(index);
}

int IndexOf(ExtractionMode mode) {
    return static_cast<int>(mode);
}

ExtractState::ExtractionWindow WindowOf(ExtractionMode mode, qint32 linesAbove, qint32 linesBelow) {
    if (mode == ExtractionMode::LineAndXAboveYBelow)
        return ExtractState::WindowAboveBelow(linesAbove, linesBelow);
    // at() throws std::out_of_range rather than reading past the table.
    return Modes.at(size_t(IndexOf(mode))).window;
}

} // namespace textquarry

namespace textquarry::ExtractState {

const QStringList& ModeCaptions() {
    // Built once, on the first call; C++ makes that initialisation thread-safe.
    static const QStringList captions = [] {
        QStringList list;
        for (const ModeEntry& mode : Modes)
            list.append(QString::fromUtf16(mode.caption));
        return list;
    }();
    return captions;
}

std::optional<ExtractionMode> ModeForCaption(const QString& caption) {
    // The comparison is exact and case-sensitive, and the first matching caption wins.
    for (int index = 0; index < ModeCount; ++index) {
        if (caption == QStringView(Modes.at(size_t(index)).caption))
            return ModeAt(index);
    }
    return std::nullopt;
}

} // namespace textquarry::ExtractState
