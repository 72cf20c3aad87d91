#include "ResultsFileWriter.h"

#include "DiskCalls.h"
#include "Failure.h"
#include "GuardedProcedure.h"
#include "ResultsFile.h"
#include "ResultsText.h"
#include "Windows1252.h"
#include "YieldPoint.h"

#include <QList>
#include <exception>
#include <new>

namespace textquarry::Main {
namespace {

// The steps whose line numbers depend on the column: the first column is the
// item's text, the others its sub-items.
struct ColumnLines {
    int lengthTest; // does the cell widen the column?
    int widen;      // it does: the cell's length is the width
    int cell;       // the cell of a ticked row goes into the text
};
constexpr ColumnLines FirstColumnLines{116, 118, 160};
constexpr ColumnLines SubItemColumnLines{120, 122, 166};

const ColumnLines& linesOf(int column) {
    return column == 1 ? FirstColumnLines : SubItemColumnLines;
}

// Blanks up to the column's width, then a tab. The blanks make up for what
// was written, so a byte-order mark left out of 8-bit text keeps the column
// straight; a text longer than its column gets no blanks.
void endCell(ResultsText& text, qsizetype written, qsizetype length, qsizetype width) {
    if (width >= length)
        text.appendBlanks(width - written);
    text.appendTab();
}

// The file's length in bytes, known once the widths are: the header line and
// one line per ticked row, each holding every column's width in characters,
// a tab after each, and CR LF. -1 when the list cannot be read for it.
qint64 fileSizeOf(const ReportList& list, const QList<qsizetype>& widths,
                  ResultsText::Encoding encoding) {
    qint64 lines = 1;
    try {
        const int rows = list.itemCount();
        for (int r = 1; r <= rows; ++r)
            lines += list.itemChecked(r) ? 1 : 0;
    } catch (const std::exception&) {
        return -1;
    }
    qint64 lineCharacters = 2;
    for (const qsizetype width : widths)
        lineCharacters += width + 1;
    const qint64 characters = lines * lineCharacters;
    return encoding == ResultsText::Encoding::Utf16LE ? 2 + 2 * characters : characters;
}

} // namespace

void SaveListviewProperlySpaced(const ReportList& list, const QString& path) {
    DiskCalls disk;
    SaveListviewProperlySpaced(list, path, disk);
}

void SaveListviewProperlySpaced(const ReportList& list, const QString& path, DiskCalls& disk) {
    GuardedProcedure proc(QStringLiteral("Quarrier.Main.SaveListviewProperlySpaced"));

    // The widths, and whether any text needs Unicode, over every cell.
    QList<qsizetype> widths;
    bool needsUnicode = false;
    proc.step(100, [&] { widths.clear(); });
    const long long columns = proc.loopCount(102, [&] { return list.columnCount(); });
    for (int i = 1; i <= columns; ++i) {
        qsizetype width = 0;
        proc.step(104, [&] { width = 0; });
        qsizetype headerLength = 0;
        if (proc.test(106, [&] {
                const QString header = list.columnHeader(i);
                needsUnicode = needsUnicode || Windows1252::needsUnicode(header);
                return (headerLength = header.size()) > width;
            }))
            proc.step(108, [&] { width = headerLength; });
        const long long rows = proc.loopCount(110, [&] { return list.itemCount(); });
        const ColumnLines& lines = linesOf(i);
        for (int r = 1; r <= rows; ++r) {
            proc.step(112, yieldPoint);
            qsizetype length = 0;
            if (proc.test(lines.lengthTest, [&] {
                    needsUnicode = needsUnicode || list.cellNeedsUnicode(r, i);
                    return (length = list.cellLength(r, i)) > width;
                }))
                proc.step(lines.widen, [&] { width = length; });
        }
        proc.step(126, [&] { widths.append(width); });
    }

    // A list that grew columns while it was read has no width for them.
    const auto widthOf = [&](int column) {
        if (column < 1 || column > widths.size())
            throwFailure(FailureText::IndexOutOfBounds);
        return widths.at(column - 1);
    };
    const ResultsText::Encoding encoding =
        needsUnicode ? ResultsText::Encoding::Utf16LE : ResultsText::Encoding::Windows1252;
    ResultsFile file(path, disk, fileSizeOf(list, widths, encoding));
    ResultsText text(encoding, file);
    // Memory that runs out is one failure, reported at the write: the cells
    // after it are left out and the old file is kept.
    bool outOfMemory = false;
    const auto appendCell = [&](auto&& appendText, qsizetype length, qsizetype width) {
        if (outOfMemory)
            return;
        try {
            endCell(text, appendText(), length, width);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
            file.abandon(QStringLiteral("Out of memory"));
        }
    };

    const long long headerColumns = proc.loopCount(134, [&] { return list.columnCount(); });
    for (int j = 1; j <= headerColumns; ++j) {
        proc.step(136, yieldPoint);
        proc.step(138, [&] {
            const QString header = list.columnHeader(j);
            appendCell([&] { return text.append(header); }, header.size(), widthOf(j));
        });
    }
    proc.step(146, [&] { text.appendLineEnd(); });

    const long long rows = proc.loopCount(148, [&] { return list.itemCount(); });
    for (int r = 1; r <= rows; ++r) {
        proc.step(150, yieldPoint);
        if (!proc.test(152, [&] { return list.itemChecked(r); }))
            continue;
        const long long cells = proc.loopCount(154, [&] { return list.columnCount(); });
        for (int j = 1; j <= cells; ++j) {
            proc.step(156, yieldPoint);
            proc.step(linesOf(j).cell, [&] {
                appendCell([&] { return list.appendCellTo(r, j, text); }, list.cellLength(r, j),
                           widthOf(j));
            });
        }
        proc.step(174, [&] { text.appendLineEnd(); });
    }

    proc.step(178, [&] { file.open(); });
    proc.step(180, [&] {
        text.finish();
        file.finishWriting();
    });
    proc.step(182, [&] { file.close(); });
}

} // namespace textquarry::Main
