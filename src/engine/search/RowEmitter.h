#pragma once

#include "LineScan.h"
#include "engine/rows/RowSink.h"

#include <QByteArrayView>
#include <QStringView>

namespace textquarry::ExtractState {

// Turns the blocks of the line scan into rows: each line of a block becomes a
// row, and a block that had lines is followed by one empty row. Rows of a
// UTF-16 document go to the sink as UTF-16, rows of an 8-bit document as their
// Windows-1252 bytes, rows of a UTF-8 document (Utf8) as their UTF-8 bytes. A row's line number is
// the scan's line index (from the scanned range's first line) plus the first line's number; 0 when
// lines are not counted.
template <class Unit, bool Utf8 = false> class RowEmitter {
public:
    RowEmitter(RowSink& rows, qint64 firstLineNumber) : m_rows(rows), m_first(firstLineNumber) {}

    void beginBlock() { m_blockHasLines = false; }
    void addLine(const Unit* units, qsizetype length, qint64 lineIndex) {
        const qint64 line = lineIndex == LineScan::NotCounted ? 0 : m_first + lineIndex;
        if constexpr (Utf8)
            m_rows.appendUtf8Row(QByteArrayView(units, length), line);
        else if constexpr (sizeof(Unit) == 1)
            m_rows.appendWindows1252Row(QByteArrayView(units, length), line);
        else
            m_rows.appendRow(QStringView(units, length), line);
        m_blockHasLines = true;
    }
    void endBlock() {
        if (m_blockHasLines)
            m_rows.appendRow(QStringView(), 0);
    }

private:
    RowSink& m_rows;
    qint64 m_first;
    bool m_blockHasLines = false;
};

} // namespace textquarry::ExtractState
