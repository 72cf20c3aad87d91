#pragma once

#include "engine/text/WordFinder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

namespace textquarry::cli {

// The colour escapes a terminal shows rows with, as grep prints them: the
// search word in bold red, a path in magenta, a line number in green, the
// colon after them in cyan.
namespace Colour {
inline constexpr char Match[] = "\033[01;31m\033[K";
inline constexpr char Path[] = "\033[35m\033[K";
inline constexpr char LineNumber[] = "\033[32m\033[K";
inline constexpr char Separator[] = "\033[36m\033[K";
inline constexpr char End[] = "\033[m\033[K";
} // namespace Colour

// Writes rows as UTF-8 with every occurrence of the search word marked in
// colour, found from left to right as the search finds it (with Match Case
// off, through the same per-character lower-case mapping). An occurrence that
// would split a character in two is left unmarked, so the row's text stays as
// it is. An empty word marks nothing.
class WordMarks {
public:
    WordMarks(QStringView word, bool matchCase);

    void appendMarked(QByteArray& out, QStringView row) const;
    void appendMarked(QByteArray& out, QByteArrayView windows1252) const;

private:
    WordFinder<char> m_bytes;
    WordFinder<char16_t> m_units;
};

} // namespace textquarry::cli
