#pragma once

#include "engine/text/TextFormat.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// A deliberately plain extractor written from the rules alone: cut the text
// into lines, test each line, build each block from its window lines. It
// copies freely and searches naively; the engine must give the same results.
namespace Reference {

using textquarry::TextFormat;

// True when the bytes are UTF-8: shortest forms of values up to U+10FFFF that
// are no surrogates.
bool isUtf8(const QByteArray& bytes);

// A file's text from its bytes: UTF-16 LE when the first byte is FF or FE; in
// Linux text UTF-8 when the bytes are UTF-8 (its mark left out); else each
// byte as its Windows-1252 character.
QString decode(const QByteArray& bytes, TextFormat format);

// Windows text cuts at CR LF pairs; Linux text at LF, a CR right before it
// going with it.
QStringList cutLines(const QString& text, TextFormat format = TextFormat::Windows);
bool lineMatches(const QString& line, const QString& word, bool matchCase);
QString windowLine(const QStringList& lines, qsizetype index, qsizetype lastIndex);

// A fixed mode: the block of line i joins windowLine(i + offset) for every
// offset, in the order given.
QStringList extract(const QString& text, const QList<int>& offsets, const QString& word,
                    bool matchCase, TextFormat format = TextFormat::Windows);
// The variable mode: x lines above, the line, y lines below.
QStringList extractAboveBelow(const QString& text, qint32 x, qint32 y, const QString& word,
                              bool matchCase, TextFormat format = TextFormat::Windows);

// The rows a run adds for these blocks: each block cut into lines, nothing for
// an empty block.
QStringList rowsOf(const QStringList& blocks);

// A row with the 1-based number of the line it holds in the document, 0 for
// the empty row after a block.
struct NumberedRow {
    QString text;
    qint64 line = 0;
    friend bool operator==(const NumberedRow&, const NumberedRow&) = default;
};
// The rows of a run with their line numbers: the window of each matching
// line is the offsets from first to last (the variable mode's -x to y).
QList<NumberedRow> numberedRows(const QString& text, qint64 first, qint64 last, const QString& word,
                                bool matchCase, TextFormat format = TextFormat::Windows);

// The twelve extractors by their described names: one block per matching
// line, each line of a block followed by CR LF, "" for an empty block.
using BlockList = QStringList;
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

} // namespace Reference

Q_DECLARE_METATYPE(textquarry::TextFormat)
