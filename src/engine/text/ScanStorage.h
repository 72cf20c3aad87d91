#pragma once

#include "WordFinder.h"

#include <QString>
#include <optional>
#include <vector>

namespace textquarry {

// What a line scan keeps from one document to the next: the memory it reads
// into, and the search word prepared for the last search.
template <class Unit, class Finder = WordFinder<Unit>> struct ScanStorage {
    std::vector<Unit> buffer; // the window of the document being scanned
    std::vector<Unit> lookup; // lines read back from outside that window

    const Finder& finder(QStringView word, bool matchCase) {
        if (!m_finder || m_matchCase != matchCase || m_word != word) {
            m_finder.emplace(word, matchCase);
            m_word = word.toString();
            m_matchCase = matchCase;
        }
        return *m_finder;
    }

private:
    std::optional<Finder> m_finder;
    QString m_word;
    bool m_matchCase = false;
};

} // namespace textquarry
