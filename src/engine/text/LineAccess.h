#pragma once

#include "LineEnds.h"
#include "UnitSource.h"

#include <QStringView>
#include <algorithm>
#include <vector>

// How the line scan gets at a document's units and lines: the buffer it
// reads the document through, and the lookups of line bounds and line texts
// anywhere in the document. Positions count units: bytes (Unit = char) or
// UTF-16 units (Unit = char16_t); lines are cut as Ends says (LineEnds.h).
namespace textquarry::LineScan {

// The document units the scan holds at a time: the whole document when it is
// in memory, else a window of it read through one buffer.
template <class Unit> class ScanBuffer {
public:
    ScanBuffer(const UnitSource<Unit>& source, qsizetype capacity, std::vector<Unit>& storage)
        : m_source(source), m_capacity(capacity), m_storage(storage) {
        if (source.memory()) {
            m_data = source.memory();
            m_end = source.size();
        } else {
            if (qsizetype(m_storage.size()) != capacity)
                m_storage = std::vector<Unit>(size_t(capacity));
            m_data = m_storage.data();
        }
    }

    qint64 begin() const { return m_begin; }
    qint64 end() const { return m_end; }
    bool contains(qint64 from, qint64 to) const { return from >= m_begin && to <= m_end; }
    // True when the buffer reaches the document's end.
    bool atEnd() const { return m_end >= m_source.size(); }
    const Unit* data() const { return m_data; } // the unit at begin()
    const Unit* at(qint64 position) const { return m_data + (position - m_begin); }

    // Makes the buffer start at keepFrom, keeping what it holds from there
    // on, and fills it up from the document.
    void refill(qint64 keepFrom) {
        if (m_source.memory())
            return;
        qsizetype kept = 0;
        if (keepFrom >= m_begin && keepFrom < m_end) {
            kept = qsizetype(m_end - keepFrom);
            std::memmove(m_storage.data(), at(keepFrom), size_t(kept) * sizeof(Unit));
        }
        m_begin = keepFrom;
        m_end = keepFrom + kept;
        m_end += m_source.read(m_end, m_storage.data() + kept, m_capacity - kept);
    }

private:
    const UnitSource<Unit>& m_source;
    qsizetype m_capacity;
    std::vector<Unit>& m_storage;
    const Unit* m_data = nullptr;
    qint64 m_begin = 0;
    qint64 m_end = 0;
};

// Line bounds and line texts anywhere in the document: from the scan's buffer
// where it holds them, else read back from the document into a buffer of its
// own, which grows for one long line only as long as that line needs it.
template <class Unit, class Ends = CrLfEnds> class LineLookup {
public:
    // Reads from the document start small (lines are short) and grow.
    static constexpr qsizetype FirstChunk = 1024;
    static constexpr qsizetype Chunk = 64 * 1024;

    LineLookup(const UnitSource<Unit>& source, const ScanBuffer<Unit>& buffer,
               std::vector<Unit>& storage)
        : m_source(source), m_buffer(buffer), m_own(storage) {}

    qint64 documentEnd() const { return m_source.size(); }

    // The start of the first line break at or after from, or the document's
    // end; or limit, when no break starts before limit.
    qint64 nextBreak(qint64 from, qint64 limit = -1) {
        qint64 position = std::max<qint64>(from, 0);
        qsizetype chunk = FirstChunk;
        while (true) {
            const qint64 end = documentEnd();
            if (limit >= 0 && position >= limit)
                return limit;
            if (position + Ends::BreakLength > end)
                return end;
            const Unit* units = span(position, position + chunk, false);
            const qint64 spanEnd = m_spanEnd;
            const qsizetype found = Ends::nextBreak(units, qsizetype(spanEnd - position), 0);
            if (position + found < spanEnd) {
                const qint64 pair = position + found;
                return limit >= 0 ? std::min(pair, limit) : pair;
            }
            if (spanEnd >= documentEnd())
                return documentEnd();
            position = spanEnd - 1; // a pair may start on the span's last unit
            chunk = std::min(2 * chunk, Chunk);
        }
    }

    // The start of the line that holds position: just after the last line
    // break that ends at or before it, or 0.
    qint64 lineStart(qint64 position) {
        qint64 to = position;
        qsizetype chunk = FirstChunk;
        while (to > 0) {
            qint64 from = std::max<qint64>(0, to - chunk);
            // What the scan's buffer holds of the stretch is taken from there.
            if (to - 2 >= m_buffer.begin() && to <= m_buffer.end())
                from = std::max(from, m_buffer.begin());
            const Unit* units = span(from, to, true);
            const qsizetype found = Ends::lineStart(units, qsizetype(to - from), 0);
            if (found > 0)
                return from + found;
            if (from == 0)
                return 0;
            // A pair may straddle the span's start.
            if constexpr (Ends::CrLfOnly) {
                if (units[0] == Unit('\n') && unitAt(from - 1) == Unit('\r'))
                    return from + 1;
            }
            to = from;
            chunk = std::min(2 * chunk, Chunk);
        }
        return 0;
    }

    // Where the line after the break that starts at breakStart starts.
    qint64 afterBreak(qint64 breakStart) {
        if constexpr (Ends::CrLfOnly)
            return breakStart + 2;
        if (breakStart >= documentEnd())
            return breakStart + 1;
        return breakStart + Ends::breakLength(unitAt(breakStart));
    }

    // The units from begin to end in one piece, valid until the next call.
    const Unit* view(qint64 begin, qint64 end) { return span(begin, end, true); }

private:
    Unit unitAt(qint64 position) { return *span(position, position + 1, true); }

    // The units from begin towards end (fewer at the document's end, and
    // fewer from the scan's buffer unless whole), from the scan's buffer
    // where it holds them; m_spanEnd tells where they end.
    const Unit* span(qint64 begin, qint64 end, bool whole) {
        end = std::min(end, documentEnd());
        // A part from the scan's buffer must hold two units, so that a caller
        // that steps on by all but the last unit moves on.
        if (m_buffer.contains(begin, whole ? end : std::min(end, begin + 2))) {
            m_spanEnd = std::min(end, m_buffer.end());
            return m_buffer.at(begin);
        }
        const qsizetype count = qsizetype(std::max<qint64>(end - begin, 0));
        // A buffer grown for one long line goes back to the usual size.
        if (qsizetype(m_own.size()) > 4 * Chunk && count <= Chunk)
            m_own = std::vector<Unit>(size_t(Chunk));
        if (qsizetype(m_own.size()) < count)
            m_own.resize(size_t(count));
        m_spanEnd = begin + m_source.read(begin, m_own.data(), count);
        return m_own.data();
    }

    const UnitSource<Unit>& m_source;
    const ScanBuffer<Unit>& m_buffer;
    std::vector<Unit>& m_own;
    qint64 m_spanEnd = 0;
};

} // namespace textquarry::LineScan
