/*
 * Holds the extraction mode captions and maps a caption back to its window. The variable-mode
 * caption comes first, followed by the fixed modes in table order; ModeCaptions returns them in
 * that order and the lookups scan the same table.
 */
#include "ModeList.h"

#include <array>

namespace textquarry::ExtractState {

namespace {

// Pairs a caption, a static UTF-16 literal, with the window it selects.
struct FixedMode {
    const char16_t* caption;
    ExtractionWindow window;
};

constexpr char16_t VariableModeCaption[] =
    u"Extract line which contains search word and x line(s) above and y line(s) below";

// The fixed modes in the order the mode list shows them, after the variable one.
constexpr std::array<FixedMode, 11> FixedModes = {{
    {u"Extract entire line which contains search word", Window::EntireLine},
    {u"Extract entire line which contains search word and 1 line above", Window::LineAnd1Above},
    {u"Extract entire line which contains search word and 2 lines above", Window::LineAnd2Above},
    {u"Extract entire line which contains search word and 3 lines above", Window::LineAnd3Above},
    {u"Extract entire line which contains search word and 1 line below", Window::LineAnd1Below},
    {u"Extract entire line which contains search word and 2 lines below", Window::LineAnd2Below},
    {u"Extract entire line which contains search word and 3 lines below", Window::LineAnd3Below},
    {u"Extract entire line which contains search word and 3 lines above and 1 line below",
     Window::LineAnd3Above1Below},
    {u"Extract entire line which contains search word and 1 line above and 1 line below",
     Window::LineAnd1Above1Below},
    {u"Extract 1st line below search word", Window::FirstLineBelow},
    {u"Extract 2nd line below search word", Window::SecondLineBelow},
}};

} // namespace

const QStringList& ModeCaptions() {
    // Built once on the first call as a function-local static: index 0 holds the variable caption
    // and indexes 1 to 11 follow FixedModes, twelve in all.
    static const QStringList captions = [] {
        QStringList list{QString::fromUtf16(VariableModeCaption)};
        for (const FixedMode& mode : FixedModes)
            list.append(QString::fromUtf16(mode.caption));
        return list;
    }();
    return captions;
}

std::optional<ExtractionWindow> FixedWindowForCaption(const QString& caption) {
    for (const FixedMode& mode : FixedModes) {
        // Compares exactly, case and spacing included; the variable caption is not in the table,
        // so it yields none.
        if (caption == QStringView(mode.caption))
            return mode.window;
    }
    return std::nullopt;
}

bool IsVariableModeCaption(const QString& caption) {
    return caption == QStringView(VariableModeCaption);
}

} // namespace textquarry::ExtractState
