/*
 * Finds the first place a word starts within a range of text held as Windows-1252 bytes or UTF-16
 * units, either exactly or with case folded. The constructor prepares either the word's own units
 * or its lowered units, and for each end of the word it prepares the set of units that lower to
 * it. find then checks every start with matchesAt. When both sets exist, it lets SSE2 test a block
 * of starts against the first and last units at once and confirms only the lanes where both agree.
 */
#include "WordFinder.h"

#include "CaseFolding.h"
#include "Windows1252.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tq {

namespace {

#if defined(__SSE2__)
// Lane-wise comparison of 16 bytes or 8 UTF-16 units at a time.
template <class Unit> struct VectorOps;

// Each byte lane gives one movemask bit, so a bit's index is its lane.
template <> struct VectorOps<char> {
    static constexpr int Lanes = 16;
    static __m128i splat(char unit) { return _mm_set1_epi8(unit); }
    static __m128i equal(__m128i a, __m128i b) { return _mm_cmpeq_epi8(a, b); }
    // One bit per lane.
    static unsigned laneBits(__m128i mask) { return unsigned(_mm_movemask_epi8(mask)); }
    static int laneOfBit(int bit) { return bit; }
};

template <> struct VectorOps<char16_t> {
    static constexpr int Lanes = 8;
    static __m128i splat(char16_t unit) { return _mm_set1_epi16(static_cast<short>(unit)); }
    static __m128i equal(__m128i a, __m128i b) { return _mm_cmpeq_epi16(a, b); }
    // One bit per lane: the low bit of each lane's two byte bits.
    static unsigned laneBits(__m128i mask) { return unsigned(_mm_movemask_epi8(mask)) & 0x5555u; }
    // Only the even bits survive the mask, so bit 6, for example, is lane 3.
    static int laneOfBit(int bit) { return bit / 2; }
};

template <class Unit> __m128i loadUnaligned(const Unit* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The units one position of the word may hold, each repeated over a register.
template <int Members> struct Splats { __m128i values[Members]; };

// A lane becomes all ones when the block's unit there equals any of the splatted units.
template <class Unit, int Members> __m128i equalsAny(__m128i block, const Splats<Members>& splats) {
    __m128i any = VectorOps<Unit>::equal(block, splats.values[0]);
    for (int index = 1; index < Members; ++index)
        any = _mm_or_si128(any, VectorOps<Unit>::equal(block, splats.values[index]));
    return any;
}
#endif

} // namespace

// An empty word prepares nothing, and find then reports a match at the start of any nonempty
// range.
template <class Unit> WordFinder<Unit>::WordFinder(QStringView word, bool matchCase) {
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
    m_first.members[0] = m_units.front();
    m_first.count = 1;
    m_last.members[0] = m_units.back();
    m_last.count = 1;
}

template <class Unit> void WordFinder<Unit>::prepareFolded(QStringView word) {
    m_exact = false;
    m_lowered.reserve(word.size());
    // Each UTF-16 unit is lowered on its own, so the lowered word is as long as the word and is
    // compared unit by unit.
    for (const QChar character : word)
        m_lowered.push_back(CaseFolding::lowerUnit(character.unicode()));
    if constexpr (std::is_same_v<Unit, char>) {
        m_byteLowering = CaseFolding::loweredByteTable();
        for (const char16_t lowered : m_lowered) {
            // Every lowered unit must be the lowering of some byte; where one is not, no byte text
            // can match.
            if (std::find(m_byteLowering, m_byteLowering + 256, lowered) == m_byteLowering + 256) {
                m_canMatch = false;
                return;
            }
        }
    }
    // Filtering is used only when each end has at least one and at most MaxFilterMembers units
    // lowering to it; otherwise find checks every start.
    m_filtered =
        fillFilterSet(m_first, m_lowered.front()) && fillFilterSet(m_last, m_lowered.back());
}

// Collects every unit whose lowering is the given one, for example 'A' and 'a' for 'a'. Returns
// false when there is none or when more than MaxFilterMembers would be needed.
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
    return set.count > 0;
}

template <class Unit> bool WordFinder<Unit>::matchesAt(const Unit* at) const {
    // Exact words compare raw memory, while folded ones lower each unit of the text and compare it
    // with the lowered word.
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
#if defined(__SSE2__)
    using Ops = VectorOps<Unit>;
    Splats<Members> firstSplats;
    Splats<Members> lastSplats;
    for (int index = 0; index < Members; ++index) {
        // A set with fewer members repeats its first one.
        firstSplats.values[index] = Ops::splat(m_first.members[index < m_first.count ? index : 0]);
        lastSplats.values[index] = Ops::splat(m_last.members[index < m_last.count ? index : 0]);
    }
    const qsizetype lastOffset = m_length - 1;
    // Each pass tests Lanes consecutive starts: lane i stays a candidate only if the unit at
    // position + i is in the first set and the unit m_length - 1 further on is in the last set.
    for (; position + Ops::Lanes <= to; position += Ops::Lanes) {
        const __m128i firstHits =
            equalsAny<Unit, Members>(loadUnaligned(data + position), firstSplats);
        const __m128i lastHits =
            equalsAny<Unit, Members>(loadUnaligned(data + position + lastOffset), lastSplats);
        unsigned bits = Ops::laneBits(_mm_and_si128(firstHits, lastHits));
        while (bits != 0) {
            // The lowest bit is taken first, so the earliest start is confirmed first and the
            // first match returned is the earliest overall.
            const qsizetype candidate = position + Ops::laneOfBit(std::countr_zero(bits));
            if (matchesAt(data + candidate))
                return candidate;
            bits &= bits - 1;
        }
    }
#endif
    // This finishes the starts left after the last full block, or checks all of them without SSE2.
    for (; position < to; ++position) {
        if (matchesAt(data + position))
            return position;
    }
    return -1;
}

template <class Unit>
qsizetype WordFinder<Unit>::find(const Unit* data, qsizetype from, qsizetype to) const {
    // A word that cannot occur, or an empty range, finds nothing, which is reported as -1.
    if (!m_canMatch || from >= to)
        return -1;
    if (m_length == 0)
        return from;
    if (m_filtered) {
        // The larger set decides how many splats each end gets, and any count above two takes
        // three.
        switch (std::max(m_first.count, m_last.count)) {
        case 1:
            return findFiltered<1>(data, from, to);
        case 2:
            return findFiltered<2>(data, from, to);
        default:
            return findFiltered<3>(data, from, to);
        }
    }
    // Without filter sets, every start is checked in full.
    for (qsizetype position = from; position < to; ++position) {
        if (matchesAt(data + position))
            return position;
    }
    return -1;
}

// Only these two unit types are built, so the definitions can stay in this file.
template class WordFinder<char>;
template class WordFinder<char16_t>;

} // namespace tq
