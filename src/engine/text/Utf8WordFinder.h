#pragma once

#include <QStringView>
#include <array>
#include <vector>

namespace textquarry {

// A search word prepared for the bytes of a UTF-8 document. With Match Case
// on, the word's UTF-8 bytes are compared as they are. With it off, text and
// word are compared character by character through the same per-character
// lower-case mapping as the other documents use; a character and its lower
// case may differ in UTF-8 length (U+212A KELVIN SIGN lowers to k), so a
// match's length in bytes lies between length() and maxLength(). Candidates
// are picked by the vector filter on a lead byte of the word's first character
// and on a byte that stands at a fixed distance from it in every match.
class Utf8WordFinder {
public:
    Utf8WordFinder(QStringView word, bool matchCase);

    // The shortest and the longest match, in bytes.
    qsizetype length() const { return m_minLength; }
    qsizetype maxLength() const { return m_maxLength; }
    bool canMatch() const { return m_canMatch; }

    // The first position in [from, to) where a match starts that lies within
    // the buffer's first end bytes, or -1.
    qsizetype find(const char* data, qsizetype from, qsizetype to, qsizetype end) const;
    // The length of the match found at at.
    qsizetype matchLength(const char* at) const;

private:
    static constexpr int MaxFilterMembers = 3;
    struct FilterSet {
        std::array<char, MaxFilterMembers> members{};
        int count = 0;
        bool add(char byte);
    };

    void prepareFolded(QStringView word);
    // The bytes a match takes at at, or -1 when none starts there; reads
    // nothing at or past limit.
    qsizetype matchAt(const char* at, const char* limit) const;
    template <int Members>
    qsizetype findFiltered(const char* data, qsizetype from, qsizetype to, qsizetype end) const;

    qsizetype m_minLength = 0;
    qsizetype m_maxLength = 0;
    bool m_canMatch = true;
    bool m_exact = true;
    QByteArray m_bytes;              // exact: the word as UTF-8
    std::vector<char32_t> m_lowered; // folded: the word's lowered characters
    FilterSet m_first;
    FilterSet m_anchor;
    qsizetype m_anchorOffset = 0;
};

} // namespace textquarry
