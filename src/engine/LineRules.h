#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The line rules every extraction mode rests on.
namespace textquarry::ExtractState {

// The lines of a document text, cut at carriage return + line feed pairs only.
// Views into the text they were cut from.
using LineList = QList<QStringView>;
// One block per matching line, each line ended by CR LF; "" is a valid block.
using BlockList = QStringList;

LineList CutLines(QStringView text);

// True when the word occurs in the line; with matchCase off both are lowered
// character by character first. The empty word matches every non-empty line;
// an empty line never matches.
bool LineMatches(QStringView line, QStringView word, bool matchCase);

// The line at the index followed by CR LF, or "" when the index lies outside
// 0..lastIndex or the line is empty.
QString WindowLine(const LineList& lines, qsizetype index, qsizetype lastIndex);

} // namespace textquarry::ExtractState
