#pragma once

#include "DocumentReader.h"
#include "LineRules.h"

#include <QString>
#include <QStringView>

namespace textquarry::ExtractState {

// The positions, relative to a matching line, whose lines make up its block:
// every offset from first to last. Offset 0 is the matching line.
struct ExtractionWindow {
    int first = 0;
    int last = 0;

    friend bool operator==(const ExtractionWindow&, const ExtractionWindow&) = default;
};

// The fixed windows of the eleven fixed modes.
namespace Window {
inline constexpr ExtractionWindow EntireLine{0, 0};
inline constexpr ExtractionWindow LineAnd1Above{-1, 0};
inline constexpr ExtractionWindow LineAnd2Above{-2, 0};
inline constexpr ExtractionWindow LineAnd3Above{-3, 0};
inline constexpr ExtractionWindow LineAnd3Above1Below{-3, 1};
inline constexpr ExtractionWindow LineAnd1Above1Below{-1, 1};
inline constexpr ExtractionWindow LineAnd1Below{0, 1};
inline constexpr ExtractionWindow LineAnd2Below{0, 2};
inline constexpr ExtractionWindow LineAnd3Below{0, 3};
inline constexpr ExtractionWindow FirstLineBelow{1, 1};
inline constexpr ExtractionWindow SecondLineBelow{2, 2};
} // namespace Window

// The window of the variable mode; negative counts act as 0.
ExtractionWindow WindowAboveBelow(qint32 above, qint32 below);

// Receives the rows of one document in results-list order: each line of each
// block, then one empty row after each non-empty block.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void appendRow(QStringView row) = 0;
};

// The engine of every mode: calls sink.appendRow for every row the results
// list gets from this document. Lets pending events run as it goes.
void ExtractRows(const Document& document, ExtractionWindow window, QStringView word,
                 bool matchCase, RowSink& sink);

// The same blocks as text, one per matching line.
BlockList ExtractBlocks(QStringView text, ExtractionWindow window, QStringView word,
                        bool matchCase);

// The twelve extractors, by name.
BlockList ExtractEntireLine(const QString& text, const QString& word, bool matchCase);
BlockList ExtractLineAnd1Above(const QString& text, const QString& word, bool matchCase);
BlockList ExtractLineAnd2Above(const QString& text, const QString& word, bool matchCase);
BlockList ExtractLineAnd3Above(const QString& text, const QString& word, bool matchCase);
BlockList ExtractLineAnd3Above1Below(const QString& text, const QString& word, bool matchCase);
BlockList ExtractLineAnd1Above1Below(const QString& text, const QString& word, bool matchCase);
BlockList ExtractLineAnd1Below(const QString& text, const QString& word, bool matchCase);
BlockList ExtractLineAnd2Below(const QString& text, const QString& word, bool matchCase);
BlockList ExtractLineAnd3Below(const QString& text, const QString& word, bool matchCase);
BlockList ExtractLineAndXAboveYBelow(const QString& text, qint32 x, qint32 y, const QString& word,
                                     bool matchCase);
BlockList ExtractFirstLineBelow(const QString& text, const QString& word, bool matchCase);
BlockList ExtractSecondLineBelow(const QString& text, const QString& word, bool matchCase);

} // namespace textquarry::ExtractState
