#pragma once

#include "DocumentReader.h"

#include <QByteArrayView>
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
// block, then one empty row after each non-empty block. A row's line is its
// 1-based line number in its document, 0 for the empty row after a block (or
// where lines were not counted).
class RowSink {
public:
    virtual ~RowSink() = default;
    // The rows that follow come from this document.
    virtual void beginDocument(const QString& path) { Q_UNUSED(path); }
    virtual void appendRow(QStringView row, qint64 line) = 0;
    // A row of an 8-bit document as its Windows-1252 bytes. By default it is
    // decoded and handed to appendRow; a sink that keeps or writes bytes can
    // take them as they are.
    virtual void appendWindows1252Row(QByteArrayView row, qint64 line);

private:
    QString m_decoded; // reused for every decoded row
};

// The engine of every mode on a document held in memory: finds the matching
// lines and calls sink.appendRow for every row the results list gets from it,
// with its line number.
void ExtractRows(const Document& document, ExtractionWindow window, QStringView word,
                 bool matchCase, RowSink& sink);

} // namespace textquarry::ExtractState
