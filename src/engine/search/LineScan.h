#pragma once

#include "ExtractionWindow.h"
#include "engine/text/LineAccess.h"
#include "engine/text/ScanStorage.h"
#include "engine/text/WordFinder.h"

#include <QStringView>
#include <algorithm>
#include <limits>
#include <stop_token>
#include <type_traits>
#include <vector>

// Finds the matching lines of a document and walks the window around each of
// them, reading the document piece by piece through one reused buffer: the
// word is searched over whole pieces at a time and line bounds are looked up
// around each hit only. Lines above or below a match that lie outside the
// buffer are read back from the document. Works on bytes (Unit = char) and
// UTF-16 units (Unit = char16_t); positions count units. Ends says where
// lines end (CR LF, or LF), Finder how the word is found (WordFinder, or
// Utf8WordFinder for UTF-8 bytes).
//
// A range of the document can be scanned on its own: the scan owns the lines
// that start inside the range, so that adjacent ranges scanned apart give
// together the blocks of the whole document.
//
// An emitter receives, for every matching line in order, beginBlock(), then
// addLine(units, length, line) for each non-empty line of the window in
// ascending order (the line break excluded; line counts the lines from the
// range's first one, negative above it, NotCounted when lines are not
// counted), then endBlock().
namespace textquarry::LineScan {

inline constexpr qint64 NotCounted = std::numeric_limits<qint64>::min();

// What one scan is for.
struct ScanRequest {
    QStringView word;
    bool matchCase = true;
    ExtractState::ExtractionWindow window;
    // The lines owned: those that start in [rangeBegin, rangeEnd).
    qint64 rangeBegin = 0;
    qint64 rangeEnd = -1; // -1: to the document's end
    // Units the buffer holds at a time (a file; a memory document is used in
    // place).
    qsizetype bufferUnits = qsizetype(256) * 1024;
    bool countLines = false;
    std::stop_token stop;
};

// What the scan found out besides the blocks.
struct ScanSummary {
    qint64 linesOwned = 0; // counted when asked for
};

template <class Unit, class Emitter, class Ends = CrLfEnds, class Finder = WordFinder<Unit>>
class RangeScanner {
public:
    RangeScanner(const UnitSource<Unit>& source, const ScanRequest& request, Emitter& emitter,
                 ScanStorage<Unit, Finder>& storage)
        : m_source(source), m_request(request), m_emitter(emitter),
          m_buffer(source, bufferCapacity(request), storage.buffer),
          m_lookup(source, m_buffer, storage.lookup),
          m_finder(storage.finder(request.word, request.matchCase)) {}

    ScanSummary run();

private:
    static qsizetype bufferCapacity(const ScanRequest& request) {
        // A long word still leaves room to search past its overlap (a UTF-16
        // unit is up to three UTF-8 bytes).
        constexpr qsizetype UnitsPerCharacter = std::is_same_v<Finder, WordFinder<Unit>> ? 1 : 3;
        return std::max<qsizetype>(request.bufferUnits,
                                   4 * UnitsPerCharacter * request.word.size() + 64);
    }

    qint64 rangeEnd() const {
        return m_request.rangeEnd < 0 ? m_source.size() + 1 : m_request.rangeEnd;
    }
    qint64 firstOwnedLine();
    void scanCompleteLines(qint64 from, qint64 to);
    qint64 scanLongLine(qint64 lineBegin);
    void emitBlock(qint64 lineBegin, qint64 lineEnd);
    // The index of the line that starts at position, counting the pairs
    // between the last counted position and it (in the buffer); NotCounted
    // when lines are not counted.
    qint64 lineIndexAt(qint64 position);
    bool searchingWord() const { return !m_request.word.isEmpty(); }
    // A word with a line feed never lies within a line cut at line feeds.
    bool wordCanMatch() const {
        return m_finder.canMatch() && (Ends::CrLfOnly || !m_request.word.contains(u'\n'));
    }
    // Where the line after the break that starts at lineEnd (relative to the
    // buffer, below end) starts; past end when no break starts there.
    qsizetype afterBreak(const Unit* data, qsizetype lineEnd, qsizetype end) const {
        if (Ends::CrLfOnly || lineEnd >= end)
            return lineEnd + 2;
        return lineEnd + qsizetype(Ends::breakLength(data[lineEnd]));
    }

    const UnitSource<Unit>& m_source;
    const ScanRequest& m_request;
    Emitter& m_emitter;
    ScanBuffer<Unit> m_buffer;
    LineLookup<Unit, Ends> m_lookup;
    const Finder& m_finder;
    qint64 m_countedTo = 0; // pairs before here are counted in m_linesBefore
    qint64 m_linesBefore = 0;
};

template <class Unit, class Emitter, class Ends, class Finder>
ScanSummary RangeScanner<Unit, Emitter, Ends, Finder>::run() {
    ScanSummary summary;
    if (searchingWord() && !wordCanMatch())
        return summary;
    qint64 cursor = firstOwnedLine();
    m_countedTo = cursor;
    // Some lines of history stay in the buffer, so that the lines above a
    // match near a piece's start are at hand.
    const qsizetype history = std::min<qsizetype>(4096, bufferCapacity(m_request) / 8);
    while (cursor < m_source.size() && cursor < rangeEnd()) {
        if (m_request.stop.stop_requested())
            return summary;
        m_buffer.refill(std::max(m_buffer.begin(), cursor - history));
        if (!m_buffer.contains(cursor, cursor + 1))
            m_buffer.refill(cursor);
        if (cursor >= m_source.size())
            break;
        qint64 complete = m_buffer.end();
        if (!m_buffer.atEnd()) {
            const qsizetype lastLineStart =
                Ends::lineStart(m_buffer.data(), qsizetype(m_buffer.end() - m_buffer.begin()),
                                qsizetype(cursor - m_buffer.begin()));
            complete = m_buffer.begin() + lastLineStart;
        }
        if (complete <= cursor) {
            cursor = scanLongLine(cursor);
            continue;
        }
        // Lines from the range's end on belong to the next range.
        qint64 limit = complete;
        if (limit > rangeEnd()) {
            const qint64 pair = m_lookup.nextBreak(rangeEnd() - Ends::BreakLength);
            limit = std::min(limit,
                             pair >= m_source.size() ? m_source.size() : m_lookup.afterBreak(pair));
        }
        scanCompleteLines(cursor, limit);
        cursor = limit;
        if (limit < complete)
            break;
    }
    summary.linesOwned = m_linesBefore;
    return summary;
}

template <class Unit, class Emitter, class Ends, class Finder>
qint64 RangeScanner<Unit, Emitter, Ends, Finder>::firstOwnedLine() {
    const qint64 begin = m_request.rangeBegin;
    if (begin <= 0)
        return 0;
    // The first break whose next line starts inside the range.
    const qint64 pair =
        m_lookup.nextBreak(begin - Ends::BreakLength, rangeEnd() - Ends::BreakLength);
    if (pair >= m_source.size())
        return m_source.size() + 1;
    const qint64 next = m_lookup.afterBreak(pair);
    return next < rangeEnd() ? next : m_source.size() + 1;
}

template <class Unit, class Emitter, class Ends, class Finder>
void RangeScanner<Unit, Emitter, Ends, Finder>::scanCompleteLines(qint64 from, qint64 to) {
    // Positions from here on are relative to the buffer's start.
    const Unit* data = m_buffer.data();
    const qint64 base = m_buffer.begin();
    const qsizetype first = qsizetype(from - base);
    const qsizetype end = qsizetype(to - base);
    if (!searchingWord()) {
        // The empty word: every non-empty line matches.
        for (qsizetype begin = first; begin < end;) {
            const qsizetype lineEnd = Ends::nextBreak(data, end, begin);
            if (lineEnd > begin)
                emitBlock(base + begin, base + lineEnd);
            begin = afterBreak(data, lineEnd, end);
        }
    } else {
        const qsizetype length = m_finder.length();
        const qsizetype lastStart = end - length;
        qsizetype position = first;
        while (position <= lastStart) {
            const qsizetype hit = m_finder.find(data, position, lastStart + 1, end);
            if (hit < 0)
                break;
            // The hit counts only when no CR LF pair overlaps it: it may not
            // start on the line feed of a pair nor reach into the next pair.
            // (A line cut at line feeds holds none, nor does a matching word.)
            const bool startsOnPairLineFeed = Ends::CrLfOnly && hit > first &&
                                              data[hit - 1] == Unit('\r') &&
                                              data[hit] == Unit('\n');
            const qsizetype lineEnd =
                startsOnPairLineFeed ? hit - 1 : Ends::nextBreak(data, end, hit);
            if (lineEnd >= hit + m_finder.matchLength(data + hit))
                emitBlock(base + Ends::lineStart(data, hit, first), base + lineEnd);
            // One block per line; a hit across a break rules out the rest of
            // its line too, since every later start there reaches the same pair.
            position = afterBreak(data, lineEnd, end);
        }
    }
    if (m_request.countLines)
        lineIndexAt(to);
}

template <class Unit, class Emitter, class Ends, class Finder>
qint64 RangeScanner<Unit, Emitter, Ends, Finder>::scanLongLine(qint64 lineBegin) {
    // A line longer than the buffer: search it piece by piece, each piece
    // overlapping the last by the word's length, until its end shows.
    const qsizetype length = m_finder.length();
    const qsizetype longest = m_finder.maxLength();
    qint64 searchFrom = lineBegin;
    while (true) {
        if (m_request.stop.stop_requested())
            return m_source.size() + 2;
        m_buffer.refill(std::max(lineBegin, searchFrom - 1));
        const Unit* data = m_buffer.data();
        const qint64 base = m_buffer.begin();
        const qsizetype from = qsizetype(searchFrom - base);
        const qsizetype size = qsizetype(m_buffer.end() - base);
        const qsizetype pair = Ends::nextBreak(data, size, std::max<qsizetype>(from - 1, 0));
        const bool ends = pair < size || m_buffer.atEnd();
        // Starts tested now: those whose word ends before the line's end, or
        // (however long its match) before the buffer's last unit, which may
        // begin a pair.
        const qsizetype startsEnd = ends ? pair - length + 1 : size - longest;
        const bool matches =
            !searchingWord() ||
            (startsEnd > from && m_finder.find(data, from, startsEnd, ends ? pair : size - 1) >= 0);
        if (matches) {
            const qint64 lineEnd = ends ? base + pair : m_lookup.nextBreak(base + from);
            if (lineEnd > lineBegin)
                emitBlock(lineBegin, lineEnd);
            const qint64 next = m_lookup.afterBreak(lineEnd);
            if (m_request.countLines && lineEnd < m_source.size()) {
                m_linesBefore += 1;
                m_countedTo = next;
            }
            return next;
        }
        if (ends) {
            const qint64 next = m_lookup.afterBreak(base + pair);
            if (m_request.countLines && base + pair < m_source.size()) {
                m_linesBefore += 1;
                m_countedTo = next;
            }
            return next;
        }
        searchFrom = base + std::max(startsEnd, from);
    }
}

template <class Unit, class Emitter, class Ends, class Finder>
qint64 RangeScanner<Unit, Emitter, Ends, Finder>::lineIndexAt(qint64 position) {
    if (!m_request.countLines)
        return NotCounted;
    if (position > m_countedTo) {
        const qint64 from = std::max(m_countedTo, m_buffer.begin());
        m_linesBefore += Ends::countBreaks(m_buffer.data(), qsizetype(from - m_buffer.begin()),
                                           qsizetype(position - m_buffer.begin()));
        m_countedTo = position;
    }
    return m_linesBefore;
}

template <class Unit, class Emitter, class Ends, class Finder>
void RangeScanner<Unit, Emitter, Ends, Finder>::emitBlock(qint64 lineBegin, qint64 lineEnd) {
    const qint64 first = m_request.window.first;
    const qint64 last = m_request.window.last;
    const qint64 index = lineIndexAt(lineBegin);
    const auto lineIndex = [&](qint64 offset) {
        return index == NotCounted ? NotCounted : index + offset;
    };
    const auto addLine = [&](qint64 begin, qint64 end, qint64 offset) {
        m_emitter.addLine(m_lookup.view(begin, end), qsizetype(end - begin), lineIndex(offset));
    };
    m_emitter.beginBlock();
    if (first < 0 && first <= last) {
        // Walk back to the first line of the window that exists, then emit
        // forward up to the line above the match.
        qint64 linesAbove = 0;
        qint64 begin = lineBegin;
        while (linesAbove < -first && begin > 0) {
            begin = m_lookup.lineStart(begin - Ends::BreakLength);
            ++linesAbove;
        }
        for (qint64 offset = -linesAbove; offset <= std::min<qint64>(last, -1); ++offset) {
            const qint64 end = m_lookup.nextBreak(begin);
            if (end > begin)
                addLine(begin, end, offset);
            begin = m_lookup.afterBreak(end);
        }
    }
    if (first <= 0 && last >= 0 && lineEnd > lineBegin)
        addLine(lineBegin, lineEnd, 0);
    // A line end short of the document's end is a line break: another line
    // follows.
    qint64 end = lineEnd;
    for (qint64 offset = 1; offset <= last && end < m_lookup.documentEnd(); ++offset) {
        const qint64 begin = m_lookup.afterBreak(end);
        end = m_lookup.nextBreak(begin);
        if (offset >= first && end > begin)
            addLine(begin, end, offset);
    }
    m_emitter.endBlock();
}

} // namespace textquarry::LineScan
