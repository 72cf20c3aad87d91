#include "ResultsFileWriter.h"

#include "ResultsText.h"
#include "engine/Failure.h"
#include "engine/GuardedProcedure.h"
#include "engine/YieldPoint.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <memory>

namespace textquarry::Main {
namespace {

// Appends one cell: its text, blanks up to the column's width, a tab.
void appendCell(ResultsText& text, QStringView cell, qsizetype width) {
    text.append(cell);
    if (width >= cell.size())
        text.appendBlanks(width - cell.size());
    text.appendChar(u'\t');
}

// Saving through a symbolic link writes the file it points to, instead of
// replacing the link with a plain file.
QString resolvedTarget(const QString& path) {
    const QFileInfo info(path);
    return info.isSymLink() ? info.symLinkTarget() : path;
}

// Opens the file for writing; the old file stays intact until the new text
// has been written in full.
std::unique_ptr<QSaveFile> openForOutput(const QString& path) {
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        throwFailure(FailureText::PathNotFound);
    if (info.isDir() || (info.exists() && !info.isWritable()))
        throwFailure(FailureText::PermissionDenied);
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        throwFailure(file->errorString());
    return file;
}

} // namespace

void SaveListviewProperlySpaced(const ReportList& list, const QString& path) {
    GuardedProcedure proc(QStringLiteral("Quarrier.Main.SaveListviewProperlySpaced"));

    QList<qsizetype> widths;
    proc.step(100, [&] { widths.clear(); });
    const long long columns = proc.loopCount(102, [&] { return list.columnCount(); });
    for (int i = 1; i <= columns; ++i) {
        qsizetype width = 0;
        proc.step(104, [&] { width = 0; });
        qsizetype headerLength = 0;
        if (proc.test(106, [&] { return (headerLength = list.columnHeader(i).size()) > width; }))
            proc.step(108, [&] { width = headerLength; });
        const long long rows = proc.loopCount(110, [&] { return list.itemCount(); });
        const int lengthTest = i == 1 ? 116 : 120;
        for (int r = 1; r <= rows; ++r) {
            proc.step(112, yieldPoint);
            qsizetype length = 0;
            if (proc.test(lengthTest, [&] { return (length = list.cellLength(r, i)) > width; }))
                proc.step(lengthTest + 2, [&] { width = length; });
        }
        proc.step(126, [&] { widths.append(width); });
    }

    ResultsText text;
    // A list that grew columns while it was read has no width for them.
    const auto widthOf = [&](int column) {
        if (column < 1 || column > widths.size())
            throwFailure(FailureText::IndexOutOfBounds);
        return widths.at(column - 1);
    };
    const long long headerColumns = proc.loopCount(134, [&] { return list.columnCount(); });
    for (int j = 1; j <= headerColumns; ++j) {
        proc.step(136, yieldPoint);
        proc.step(138, [&] { appendCell(text, list.columnHeader(j), widthOf(j)); });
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
            proc.step(j == 1 ? 160 : 166,
                      [&] { appendCell(text, list.cellText(r, j), widthOf(j)); });
        }
        proc.step(174, [&] { text.appendLineEnd(); });
    }

    const QByteArray bytes = text.takeBytes();
    std::unique_ptr<QSaveFile> file;
    proc.step(178, [&] { file = openForOutput(resolvedTarget(path)); });
    proc.step(180, [&] {
        if (!file)
            throwFailure("Bad file name or number");
        if (file->write(bytes) != bytes.size())
            throwFailure(file->errorString());
    });
    proc.step(182, [&] {
        if (file && !file->commit())
            throwFailure(file->errorString());
    });
}

} // namespace textquarry::Main
