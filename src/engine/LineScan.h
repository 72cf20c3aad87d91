#pragma once

#include "Extractors.h"
#include "WordFinder.h"
#include "YieldPoint.h"

#include <QStringView>
#include <algorithm>

// Finds the matching lines of a whole document buffer and walks the window
// around each of them, without cutting the buffer into lines first: the word
// is searched over the whole buffer and line bounds are looked up around each
// hit only. Works on Windows-1252 bytes (char) and UTF-16 units (char16_t).
//
// A sink receives, for every matching line in order, beginBlock(), then
// addLine(begin, end) for each non-empty line of the window in ascending
// order (positions in units, the line break excluded), then endBlock().
namespace textquarry::LineScan {

// The position of the carriage return of the first CR LF pair that starts at
// or after from, or size when there is none.
qsizetype nextBreak(const char* data, qsizetype size, qsizetype from);
qsizetype nextBreak(const char16_t* data, qsizetype size, qsizetype from);

// The start of the line that holds position: just after the last CR LF pair
// that ends at or before it, or 0.
qsizetype lineStart(const char* data, qsizetype position);
qsizetype lineStart(const char16_t* data, qsizetype position);

// Units searched between two yield points when no hit comes.
inline constexpr qsizetype UnitsPerYield = 64 * 1024;

template <class Unit, class Sink>
void emitBlock(const Unit* data, qsizetype size, qsizetype lineBegin, qsizetype lineEnd,
               ExtractState::ExtractionWindow window, Sink& sink) {
    const qint64 first = window.first;
    const qint64 last = window.last;
    sink.beginBlock();
    if (first < 0 && first <= last) {
        // Walk back to the first line of the window that exists, then emit
        // forward up to the line above the match.
        qint64 linesAbove = 0;
        qsizetype begin = lineBegin;
        while (linesAbove < -first && begin > 0) {
            begin = lineStart(data, begin - 2);
            ++linesAbove;
            yieldPoint();
        }
        for (qint64 offset = -linesAbove; offset <= std::min<qint64>(last, -1); ++offset) {
            const qsizetype end = nextBreak(data, size, begin);
            if (end > begin)
                sink.addLine(begin, end);
            begin = end + 2;
        }
    }
    if (first <= 0 && last >= 0 && lineEnd > lineBegin)
        sink.addLine(lineBegin, lineEnd);
    // A line end short of the buffer's end is a CR LF pair: another line follows.
    qsizetype end = lineEnd;
    for (qint64 offset = 1; offset <= last && end < size; ++offset) {
        const qsizetype begin = end + 2;
        end = nextBreak(data, size, begin);
        if (offset >= first && end > begin)
            sink.addLine(begin, end);
        yieldPoint();
    }
    sink.endBlock();
}

// The empty word: every non-empty line matches.
template <class Unit, class Sink>
void scanEveryLine(const Unit* data, qsizetype size, ExtractState::ExtractionWindow window,
                   Sink& sink) {
    qsizetype begin = 0;
    while (true) {
        const qsizetype end = nextBreak(data, size, begin);
        if (end > begin)
            emitBlock(data, size, begin, end, window, sink);
        yieldPoint();
        if (end >= size)
            return;
        begin = end + 2;
    }
}

template <class Unit, class Sink>
void scanDocument(const Unit* data, qsizetype size, QStringView word, bool matchCase,
                  ExtractState::ExtractionWindow window, Sink& sink) {
    if (word.isEmpty()) {
        scanEveryLine(data, size, window, sink);
        return;
    }
    const WordFinder<Unit> finder(word, matchCase);
    if (!finder.canMatch())
        return;
    const qsizetype length = finder.length();
    const qsizetype lastStart = size - length;
    qsizetype from = 0;
    while (from <= lastStart) {
        const qsizetype searchEnd = std::min(lastStart + 1, from + UnitsPerYield);
        const qsizetype hit = finder.find(data, from, searchEnd);
        yieldPoint();
        if (hit < 0) {
            from = searchEnd;
            continue;
        }
        // The hit counts only when no CR LF pair overlaps it: it may not
        // start on the line feed of a pair nor reach into the next pair.
        const bool startsOnPairLineFeed = hit > 0 && data[hit - 1] == '\r' && data[hit] == '\n';
        const qsizetype lineEnd = startsOnPairLineFeed ? hit - 1 : nextBreak(data, size, hit);
        if (lineEnd >= hit + length)
            emitBlock(data, size, lineStart(data, hit), lineEnd, window, sink);
        // One block per line; a hit across a break rules out the rest of its
        // line too, since every later start there reaches the same pair.
        from = lineEnd + 2;
    }
}

} // namespace textquarry::LineScan
