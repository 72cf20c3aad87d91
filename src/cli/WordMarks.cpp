/*
 * Turns a row into UTF-8 and wraps each occurrence of the search word in colour escapes. One
 * template serves both UTF-16 rows and Windows-1252 byte rows, each with its own WordFinder, and a
 * check for that encoding rejects occurrences that would cut a character.
 */
#include "WordMarks.h"

#include "engine/rows/Utf8Rows.h"

#include <QChar>

namespace textquarry::cli {

namespace {

// True when a piece of a row ending (or starting) at `at` would cut a
// surrogate pair.
bool splitsPair(QStringView row, qsizetype at) {
    // Example: units [a, D83D, DE00] with at = 2 give true, because the high surrogate before
    // position 2 and the low one at it form one character.
    return at > 0 && at < row.size() && QChar::isHighSurrogate(row.at(at - 1).unicode()) &&
           QChar::isLowSurrogate(row.at(at).unicode());
}

template <class Unit, class Row>
void appendMarkedRow(QByteArray& out, Row row, const WordFinder<Unit>& finder,
                     bool (*cutsCharacter)(Row, qsizetype)) {
    const qsizetype length = finder.length();
    const auto* units = reinterpret_cast<const Unit*>(row.data());
    qsizetype written = 0;
    if (length > 0 && row.size() >= length) {
        // One past the last position where a match can begin: a row of 5 units and a word of 2
        // give 4, so starts 0 to 3.
        const qsizetype lastStart = row.size() - length + 1;
        for (qsizetype at = finder.find(units, 0, lastStart); at >= 0;
             at = finder.find(units, at, lastStart)) {
            // A rejected occurrence moves the search on by one unit only, so an overlapping later
            // occurrence can still be marked.
            if (cutsCharacter(row, at) || cutsCharacter(row, at + length)) {
                ++at;
                continue;
            }
            Utf8Rows::appendUtf8(out, row.sliced(written, at - written));
            out.append(Colour::Match);
            Utf8Rows::appendUtf8(out, row.sliced(at, length));
            out.append(Colour::End);
            at += length;
            // Written is the end of the text already appended. Searching on after the whole match
            // keeps marks from overlapping.
            written = at;
        }
    }
    // The rest of the row. It is the whole row when the word is empty or longer than the row.
    Utf8Rows::appendUtf8(out, row.sliced(written));
}

// Every byte of a Windows-1252 row is a whole character.
bool cutsNoByte(QByteArrayView, qsizetype) {
    return false;
}

} // namespace

WordMarks::WordMarks(QStringView word, bool matchCase)
    : m_bytes(word, matchCase), m_units(word, matchCase) {}

void WordMarks::appendMarked(QByteArray& out, QStringView row) const {
    appendMarkedRow<char16_t, QStringView>(out, row, m_units, splitsPair);
}

void WordMarks::appendMarked(QByteArray& out, QByteArrayView windows1252) const {
    appendMarkedRow<char, QByteArrayView>(out, windows1252, m_bytes, cutsNoByte);
}

} // namespace textquarry::cli
