/*
 * Finds a search word in UTF-8 bytes. With case kept, it compares the word's UTF-8 bytes as they
 * are. With case ignored, it decodes each text character and compares its lowered value with the
 * word's lowered characters. The constructor records the byte range a match can span and two byte
 * sets: the first character's lead bytes, and an anchor at a byte offset every match shares. find
 * clamps its range, then sends candidates from the vector scan, or every position when there is no
 * first set, to matchAt, which alone decides.
 */
#include "Utf8WordFinder.h"

#include "CandidateScan.h"
#include "CaseFolding.h"
#include "Utf8Check.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <algorithm>
#include <cstring>

namespace textquarry {

namespace {

int utf8Length(char32_t character) {
    return character < 0x80 ? 1 : character < 0x800 ? 2 : character < 0x10000 ? 3 : 4;
}

// The UTF-8 bytes of one scalar value.
QByteArray utf8Of(char32_t character) {
    return QString::fromUcs4(&character, 1).toUtf8();
}

// The scalar value of the valid sequence of length bytes at at.
char32_t decodeAt(const unsigned char* at, int length) {
    // matchAt sends only lengths 2 to 4 here, since it handles ASCII itself; the lead's 5, 4 or 3
    // data bits and six bits of each continuation byte are joined high to low.
    switch (length) {
    case 2:
        return char32_t(at[0] & 0x1F) << 6 | (at[1] & 0x3F);
    case 3:
        return char32_t(at[0] & 0x0F) << 12 | char32_t(at[1] & 0x3F) << 6 | (at[2] & 0x3F);
    default:
        return char32_t(at[0] & 0x07) << 18 | char32_t(at[1] & 0x3F) << 12 |
               char32_t(at[2] & 0x3F) << 6 | (at[3] & 0x3F);
    }
}

// The characters whose lower case is that of character: its variants. A
// character outside the 16-bit range has itself alone, as the per-unit
// mapping leaves surrogates alone.
std::vector<char32_t> variantsOf(char32_t character) {
    if (character > 0xFFFF)
        return {character};
    const char16_t lowered = CaseFolding::lowerUnit(char16_t(character));
    const auto members = CaseFolding::unitsLoweringTo(lowered);
    return {members.begin(), members.end()};
}

} // namespace

// A byte already present counts as added without taking a slot. The result is false only when a
// new byte would be a fourth, and the set is then left unchanged.
bool Utf8WordFinder::FilterSet::add(char byte) {
    if (std::find(members.begin(), members.begin() + count, byte) != members.begin() + count)
        return true;
    if (count == MaxFilterMembers)
        return false;
    members[size_t(count++)] = byte;
    return true;
}

Utf8WordFinder::Utf8WordFinder(QStringView word, bool matchCase) {
    if (word.isEmpty())
        return;
    // A lone surrogate has no UTF-8 form and so never occurs in the text.
    for (qsizetype index = 0; index < word.size(); ++index) {
        const QChar unit = word[index];
        if (unit.isHighSurrogate() && index + 1 < word.size() && word[index + 1].isLowSurrogate())
            ++index;
        else if (unit.isSurrogate())
            m_canMatch = false;
    }
    if (!m_canMatch)
        return;
    m_exact = matchCase;
    if (!matchCase) {
        prepareFolded(word);
        return;
    }
    // Every exact match is these bytes, so both lengths are equal, the first byte filters and the
    // last byte anchors at offset size - 1.
    m_bytes = word.toUtf8();
    m_minLength = m_maxLength = m_bytes.size();
    m_first.add(m_bytes.front());
    m_anchor.add(m_bytes.back());
    m_anchorOffset = m_bytes.size() - 1;
}

void Utf8WordFinder::prepareFolded(QStringView word) {
    const QList<uint> characters = word.toUcs4();
    // fixedSoFar holds while each character so far has variants of one UTF-8 length; fixedLength
    // is then the byte offset where the next character starts in any match.
    bool fixedSoFar = true;
    qsizetype fixedLength = 0;
    FilterSet lastFixed;
    for (qsizetype index = 0; index < characters.size(); ++index) {
        const std::vector<char32_t> variants = variantsOf(characters[index]);
        int shortest = 4;
        int longest = 1;
        for (const char32_t variant : variants) {
            shortest = std::min(shortest, utf8Length(variant));
            longest = std::max(longest, utf8Length(variant));
        }
        // If k has the variants k, K and U+212A, it adds 1 to the shortest match and 3 to the
        // longest.
        m_minLength += shortest;
        m_maxLength += longest;
        const char32_t character = characters[index];
        m_lowered.push_back(character > 0xFFFF ? character
                                               : CaseFolding::lowerUnit(char16_t(character)));
        bool filterable = true;
        if (index == 0) {
            for (const char32_t variant : variants)
                filterable = m_first.add(utf8Of(variant).front()) && filterable;
            if (!filterable)
                m_first.count = 0;
        }
        // A fixed-length character whose variants end in at most three bytes becomes the anchor at
        // fixedLength - 1, replacing earlier ones. For example, if a and b have only A and B as
        // other variants, ab anchors on {b, B} at offset 1.
        if (fixedSoFar && shortest == longest) {
            FilterSet lastBytes;
            bool fits = true;
            for (const char32_t variant : variants)
                fits = lastBytes.add(utf8Of(variant).back()) && fits;
            // fixedLength grows even when the set does not fit, keeping the offsets of later
            // anchors right.
            fixedLength += shortest;
            if (fits) {
                lastFixed = lastBytes;
                m_anchorOffset = fixedLength - 1;
            }
        } else {
            fixedSoFar = false;
        }
    }
    if (lastFixed.count > 0) {
        m_anchor = lastFixed;
    } else {
        m_anchor = m_first;
        m_anchorOffset = 0;
    }
}

qsizetype Utf8WordFinder::matchAt(const char* at, const char* limit) const {
    if (m_exact) {
        if (limit - at < m_bytes.size())
            return -1;
        return std::memcmp(at, m_bytes.constData(), size_t(m_bytes.size())) == 0 ? m_bytes.size()
                                                                                 : -1;
    }
    // Each word character takes one text character of whatever byte length it has, so the result
    // lies between m_minLength and m_maxLength.
    const char* next = at;
    for (const char32_t lowered : m_lowered) {
        if (next >= limit)
            return -1;
        const auto lead = static_cast<unsigned char>(*next);
        if (lead < 0x80) {
            if (CaseFolding::lowerUnit(lead) != lowered)
                return -1;
            ++next;
            continue;
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(next);
        const int length = Utf8Check::validSequenceAt(bytes, limit - next);
        if (length == 0)
            return -1;
        const char32_t character = decodeAt(bytes, length);
        const char32_t folded =
            character > 0xFFFF ? character : CaseFolding::lowerUnit(char16_t(character));
        if (folded != lowered)
            return -1;
        next += length;
    }
    return next - at;
}

template <int Members>
qsizetype Utf8WordFinder::findFiltered(const char* data, qsizetype from, qsizetype to,
                                       qsizetype end) const {
    qsizetype position = from;
    const char* limit = data + end;
#if defined(TQ_HAVE_CANDIDATE_SCAN)
    const CandidateScan::Filter<char> filter{m_first.members.data(), m_first.count,
                                             m_anchor.members.data(), m_anchor.count,
                                             m_anchorOffset};
    // The scan proposes positions whose bytes fit both sets; matchAt, bounded by end, confirms
    // each one.
    const auto accept = [this, data, limit](qsizetype candidate) {
        return matchAt(data + candidate, limit) >= 0;
    };
    static const bool wide = CandidateScan::hasWideVectors();
    const qsizetype found =
        wide ? CandidateScan::scan256<char, Members>(data, position, to, filter, accept)
             : CandidateScan::scan128<char, Members>(data, position, to, filter, accept);
    if (found >= 0)
        return found;
#endif
    for (; position < to; ++position) {
        if (matchAt(data + position, limit) >= 0)
            return position;
    }
    return -1;
}

// Example: end 10 and a shortest match of 3 bytes give to at most 8, so the last start tried is 7.
qsizetype Utf8WordFinder::find(const char* data, qsizetype from, qsizetype to,
                               qsizetype end) const {
    // No match that starts from here on fits before end.
    to = std::min(to, end - m_minLength + 1);
    if (!m_canMatch || from >= to)
        return -1;
    if (m_minLength == 0)
        return from;
    if (m_first.count == 0) {
        for (qsizetype position = from; position < to; ++position) {
            if (matchAt(data + position, data + end) >= 0)
                return position;
        }
        return -1;
    }
    switch (std::max(m_first.count, m_anchor.count)) {
    case 1:
        return findFiltered<1>(data, from, to, end);
    case 2:
        return findFiltered<2>(data, from, to, end);
    default:
        return findFiltered<3>(data, from, to, end);
    }
}

qsizetype Utf8WordFinder::matchLength(const char* at) const {
    // The match was found within its buffer, so it is read again in full.
    return std::max<qsizetype>(matchAt(at, at + m_maxLength), 0);
}

} // namespace textquarry
