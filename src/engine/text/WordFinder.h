#pragma once

#include <QStringView>
#include <array>
#include <vector>

namespace textquarry {

// A search word prepared for one kind of document buffer: the bytes of a
// Windows-1252 document (Unit = char) or the units of a UTF-16 document
// (Unit = char16_t). With Match Case off, buffer and word are compared through
// the per-character lower-case mapping. Candidates are picked by comparing the
// word's first and last characters over a whole vector register at a time, so
// the buffer is scanned at memory speed and only candidates are checked whole.
template <class Unit> class WordFinder {
public:
    WordFinder(QStringView word, bool matchCase);

    qsizetype length() const { return m_length; }
    // Every match is length() units long.
    qsizetype maxLength() const { return m_length; }
    qsizetype matchLength(const Unit*) const { return m_length; }
    // False when a character of the word can never occur in such a buffer.
    bool canMatch() const { return m_canMatch; }

    // The first position in [from, to) where the word starts, or -1. The
    // caller keeps to <= buffer size - length() + 1.
    qsizetype find(const Unit* data, qsizetype from, qsizetype to) const;
    // The same, for callers that also say where the buffer's units end.
    qsizetype find(const Unit* data, qsizetype from, qsizetype to, qsizetype) const {
        return find(data, from, to);
    }

private:
    // No lower-case mapping sends more than three units to the same one.
    static constexpr int MaxFilterMembers = 3;
    // The buffer units that may stand at one position of the word.
    struct FilterSet {
        std::array<Unit, MaxFilterMembers> members{};
        int count = 0;
    };

    void prepareExact(QStringView word);
    void prepareFolded(QStringView word);
    bool fillFilterSet(FilterSet& set, char16_t lowered) const;
    bool matchesAt(const Unit* at) const;
    template <int Members>
    qsizetype findFiltered(const Unit* data, qsizetype from, qsizetype to) const;

    qsizetype m_length = 0;
    bool m_canMatch = true;
    bool m_exact = true;                      // units compared as they are
    bool m_filtered = true;                   // candidates picked by the vector filter
    std::vector<Unit> m_units;                // exact: the word in buffer form
    std::vector<char16_t> m_lowered;          // folded: the lowered word
    const char16_t* m_byteLowering = nullptr; // folded bytes: lowered character per byte
    FilterSet m_first;
    FilterSet m_last;
};

extern template class WordFinder<char>;
extern template class WordFinder<char16_t>;

} // namespace textquarry
