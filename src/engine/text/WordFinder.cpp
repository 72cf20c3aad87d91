/*
 * Finds a search word in a Windows-1252 byte buffer or a UTF-16 buffer, where each word unit
 * matches exactly one buffer unit, so every match has the word's length. The constructor prepares
 * either the word in buffer form or its lowered units; for bytes it also prepares a table of each
 * byte's lowered character. It then fills first-unit and last-unit sets, which let the vector scan
 * propose candidates for matchesAt to confirm. find falls back to checking every position when
 * those sets could not be built.
 */
#include "WordFinder.h"

#include "CandidateScan.h"
#include "CaseFolding.h"
#include "Windows1252.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace textquarry {

template <class Unit> WordFinder<Unit>::WordFinder(QStringView word, bool matchCase) {
    // The length counts UTF-16 units; for bytes, each unit encodes to one byte, so it is also the
    // byte length.
    m_length = word.size();
    if (m_length == 0)
        return;
    if (matchCase)
        prepareExact(word);
    else
        prepareFolded(word);
}

template <class Unit> void WordFinder<Unit>::prepareExact(QStringView word) {
    m_exact = true;
    if constexpr (std::is_same_v<Unit, char>) {
        const std::optional<QByteArray> bytes = Windows1252::encode(word);
        if (!bytes) {
            // A character without a byte never occurs in a decoded document.
            m_canMatch = false;
            return;
        }
        m_units.assign(bytes->cbegin(), bytes->cend());
    } else {
        m_units.assign(word.utf16(), word.utf16() + word.size());
    }
    // The exact word filters on its single first unit and its single last unit.
    m_first.members[0] = m_units.front();
    m_first.count = 1;
    m_last.members[0] = m_units.back();
    m_last.count = 1;
}

template <class Unit> void WordFinder<Unit>::prepareFolded(QStringView word) {
    m_exact = false;
    m_lowered.reserve(word.size());
    for (const QChar character : word)
        m_lowered.push_back(CaseFolding::lowerUnit(character.unicode()));
    if constexpr (std::is_same_v<Unit, char>) {
        m_byteLowering = CaseFolding::loweredByteTable();
        // A lowered unit that no byte lowers to can never be matched by a byte, so the whole word
        // is marked unmatchable.
        for (const char16_t lowered : m_lowered) {
            if (std::find(m_byteLowering, m_byteLowering + 256, lowered) == m_byteLowering + 256) {
                m_canMatch = false;
                return;
            }
        }
    }
    // If either set is empty or would need more than three members, find uses the plain loop; the
    // && leaves m_last unfilled when m_first already fails.
    m_filtered =
        fillFilterSet(m_first, m_lowered.front()) && fillFilterSet(m_last, m_lowered.back());
}

template <class Unit> bool WordFinder<Unit>::fillFilterSet(FilterSet& set, char16_t lowered) const {
    set.count = 0;
    const auto add = [&set](Unit unit) {
        if (set.count == MaxFilterMembers)
            return false;
        set.members[set.count++] = unit;
        return true;
    };
    if constexpr (std::is_same_v<Unit, char>) {
        for (int byte = 0; byte < 256; ++byte) {
            if (m_byteLowering[byte] == lowered && !add(static_cast<char>(byte)))
                return false;
        }
    } else {
        for (const char16_t unit : CaseFolding::unitsLoweringTo(lowered)) {
            if (!add(unit))
                return false;
        }
    }
    // An empty set is also reported as failure, since the scan needs at least one member to
    // compare.
    return set.count > 0;
}

template <class Unit> bool WordFinder<Unit>::matchesAt(const Unit* at) const {
    // The caller's bound on to keeps the m_length units read here inside the buffer.
    if (m_exact)
        return std::memcmp(at, m_units.data(), size_t(m_length) * sizeof(Unit)) == 0;
    for (qsizetype index = 0; index < m_length; ++index) {
        char16_t lowered;
        if constexpr (std::is_same_v<Unit, char>)
            lowered = m_byteLowering[static_cast<unsigned char>(at[index])];
        else
            lowered = CaseFolding::lowerUnit(at[index]);
        if (lowered != m_lowered[size_t(index)])
            return false;
    }
    return true;
}

template <class Unit>
template <int Members>
qsizetype WordFinder<Unit>::findFiltered(const Unit* data, qsizetype from, qsizetype to) const {
    qsizetype position = from;
#if defined(TQ_HAVE_CANDIDATE_SCAN)
    // The last set is compared at offset m_length - 1, where every match ends.
    const CandidateScan::Filter<Unit> filter{m_first.members.data(), m_first.count,
                                             m_last.members.data(), m_last.count, m_length - 1};
    const auto accept = [this, data](qsizetype candidate) { return matchesAt(data + candidate); };
    static const bool wide = CandidateScan::hasWideVectors();
    const qsizetype found =
        wide ? CandidateScan::scan256<Unit, Members>(data, position, to, filter, accept)
             : CandidateScan::scan128<Unit, Members>(data, position, to, filter, accept);
    if (found >= 0)
        return found;
#endif
    for (; position < to; ++position) {
        if (matchesAt(data + position))
            return position;
    }
    return -1;
}

template <class Unit>
qsizetype WordFinder<Unit>::find(const Unit* data, qsizetype from, qsizetype to) const {
    if (!m_canMatch || from >= to)
        return -1;
    if (m_length == 0)
        return from;
    if (m_filtered) {
        switch (std::max(m_first.count, m_last.count)) {
        case 1:
            return findFiltered<1>(data, from, to);
        case 2:
            return findFiltered<2>(data, from, to);
        default:
            return findFiltered<3>(data, from, to);
        }
    }
    for (qsizetype position = from; position < to; ++position) {
        if (matchesAt(data + position))
            return position;
    }
    return -1;
}

#if defined(TQ_HAVE_CANDIDATE_SCAN)
// The GCC and Clang builtin checks the running processor, so the wide scan is chosen only where
// AVX2 exists.
bool CandidateScan::hasWideVectors() {
    return __builtin_cpu_supports("avx2");
}
#endif

// These explicitly instantiate the two buffer kinds the header declares extern.
template class WordFinder<char>;
template class WordFinder<char16_t>;

} // namespace textquarry
