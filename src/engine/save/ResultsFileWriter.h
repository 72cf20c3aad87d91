#pragma once

#include "engine/rows/ReportList.h"
#include "engine/text/TextFormat.h"

#include <QList>
#include <QString>
#include <functional>

class QIODevice;

namespace textquarry {

class DiskCalls;

// The steps of a save that can fail: opening the file, writing the text
// (memory that runs out included) and completing the file (its sync and
// its taking the old file's place).
enum class SaveStep { Open, Write, Close };

struct SaveFailure {
    SaveStep step;
    QString cause;
};

// What a save came to: written, or the failures in the order they came. A
// file that cannot be opened also fails its write ("Bad file name or
// number"), as the window reports it.
struct SaveOutcome {
    QList<SaveFailure> failures;
    bool written() const { return failures.isEmpty(); }
};

struct SaveHooks {
    // Called at every row and cell while the text is made, so that a window
    // can let its events run; it may throw to end the save, which then keeps
    // the old file.
    std::function<void()> pause;
    // The calls that reach the disk; the system's when none are given.
    DiskCalls* disk = nullptr;
};

// Writes the list as a table of fixed-width columns: the header line and one
// line per ticked row, each cell padded with blanks to its column's width
// (over the header and every row, ticked or not) and followed by a tab, each
// line ended by CR LF. The text is Windows-1252 while every character has a
// byte (the byte-order mark left out), otherwise UTF-16 little-endian behind
// its mark. In Linux text it is UTF-8 without a mark, each line ended by LF,
// the widths still counted in characters. It streams through one buffer; to a
// path, the old file is replaced only once everything was written and synced
// (see ResultsFile).
SaveOutcome WriteResultsFile(const ReportList& list, const QString& path,
                             const SaveHooks& hooks = {}, TextFormat format = TextFormat::Windows);
// The same text written to an open device, which the caller closes.
SaveOutcome WriteResultsText(const ReportList& list, QIODevice& device, const SaveHooks& hooks = {},
                             TextFormat format = TextFormat::Windows);

} // namespace textquarry
