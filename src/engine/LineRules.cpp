/*
 * Implements the shared line rules: cutting a text into CR LF separated views, testing one line
 * for the search word, and rebuilding one line of a window with its CR LF restored.
 */
#include "LineRules.h"

#include "LineScan.h"
#include "WordFinder.h"

namespace textquarry::ExtractState {

LineList CutLines(QStringView text) {
    LineList lines;
    if (text.isEmpty())
        return lines;
    const char16_t* const data = text.utf16();
    qsizetype begin = 0;
    while (true) {
        const qsizetype end = LineScan::nextBreak(data, text.size(), begin);
        lines.append(text.sliced(begin, end - begin));
        if (end >= text.size())
            return lines;
        // Steps over the CR LF pair, so a text ending in a pair gets a final empty line: "a\r\n"
        // cuts into "a" and "".
        begin = end + 2;
    }
}

bool LineMatches(QStringView line, QStringView word, bool matchCase) {
    if (line.isEmpty())
        return false;
    if (word.isEmpty())
        return true;
    if (word.size() > line.size())
        return false;
    const WordFinder<char16_t> finder(word, matchCase);
    // The end bound limits start positions: a 5-unit line and a 2-unit word try starts 0 through
    // 3.
    return finder.find(line.utf16(), 0, line.size() - word.size() + 1) >= 0;
}

QString WindowLine(const LineList& lines, qsizetype index, qsizetype lastIndex) {
    if (index < 0 || index > lastIndex || index >= lines.size())
        return {};
    const QStringView line = lines.at(index);
    // An empty line yields "" rather than a bare CR LF.
    if (line.isEmpty())
        return {};
    QString text;
    text.reserve(line.size() + 2);
    text.append(line);
    text.append(u"\r\n");
    return text;
}

} // namespace textquarry::ExtractState
