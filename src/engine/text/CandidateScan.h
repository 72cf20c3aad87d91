#pragma once

#include <QtGlobal>
#include <bit>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

// Vector kernels that pick the candidate positions of a word: a position is a
// candidate when its unit may be the word's first unit and the unit
// lastOffset further on may be its last. Each kernel scans whole registers
// from position while they fit before to, hands every candidate in ascending
// order to accept, and returns the first candidate accept takes, or -1 with
// position left where the vector scan stopped. Units are bytes (char) or
// UTF-16 units (char16_t); a filter holds one to three units per end.
namespace textquarry::CandidateScan {

template <class Unit> struct Filter {
    const Unit* firstMembers;
    int firstCount;
    const Unit* lastMembers;
    int lastCount;
    qsizetype lastOffset;
};

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define TQ_HAVE_CANDIDATE_SCAN 1

// True when the processor runs the 32-byte kernel.
bool hasWideVectors();

namespace detail {

template <class Unit> inline __m128i splat128(Unit unit) {
    if constexpr (sizeof(Unit) == 1)
        return _mm_set1_epi8(static_cast<char>(unit));
    else
        return _mm_set1_epi16(static_cast<short>(unit));
}

template <class Unit> inline __m128i equal128(__m128i a, __m128i b) {
    if constexpr (sizeof(Unit) == 1)
        return _mm_cmpeq_epi8(a, b);
    else
        return _mm_cmpeq_epi16(a, b);
}

// One bit per byte; for UTF-16 only the low bit of each unit's two is kept.
template <class Unit> inline unsigned laneBits128(__m128i mask) {
    const auto bits = unsigned(_mm_movemask_epi8(mask));
    return sizeof(Unit) == 1 ? bits : bits & 0x5555u;
}

template <class Unit> __attribute__((target("avx2"))) inline __m256i splat256(Unit unit) {
    if constexpr (sizeof(Unit) == 1)
        return _mm256_set1_epi8(static_cast<char>(unit));
    else
        return _mm256_set1_epi16(static_cast<short>(unit));
}

template <class Unit>
__attribute__((target("avx2"))) inline __m256i equal256(__m256i a, __m256i b) {
    if constexpr (sizeof(Unit) == 1)
        return _mm256_cmpeq_epi8(a, b);
    else
        return _mm256_cmpeq_epi16(a, b);
}

template <class Unit> __attribute__((target("avx2"))) inline quint32 laneBits256(__m256i mask) {
    const auto bits = quint32(_mm256_movemask_epi8(mask));
    return sizeof(Unit) == 1 ? bits : bits & 0x55555555u;
}

// Hands the candidates of one register's bits to accept.
template <class Unit, class Bits, class Accept>
inline qsizetype acceptFirst(qsizetype base, Bits bits, Accept& accept) {
    while (bits != 0) {
        const qsizetype candidate = base + std::countr_zero(bits) / qsizetype(sizeof(Unit));
        if (accept(candidate))
            return candidate;
        bits &= bits - 1;
    }
    return -1;
}

} // namespace detail

template <class Unit, int Members, class Accept>
qsizetype scan128(const Unit* data, qsizetype& position, qsizetype to, const Filter<Unit>& filter,
                  Accept&& accept) {
    using namespace detail;
    constexpr qsizetype Lanes = 16 / sizeof(Unit);
    __m128i first[Members];
    __m128i last[Members];
    for (int index = 0; index < Members; ++index) {
        // A set with fewer members repeats its first one.
        first[index] = splat128(filter.firstMembers[index < filter.firstCount ? index : 0]);
        last[index] = splat128(filter.lastMembers[index < filter.lastCount ? index : 0]);
    }
    for (; position + Lanes <= to; position += Lanes) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + position));
        const __m128i tail =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + position + filter.lastOffset));
        __m128i headHits = equal128<Unit>(head, first[0]);
        __m128i tailHits = equal128<Unit>(tail, last[0]);
        for (int index = 1; index < Members; ++index) {
            headHits = _mm_or_si128(headHits, equal128<Unit>(head, first[index]));
            tailHits = _mm_or_si128(tailHits, equal128<Unit>(tail, last[index]));
        }
        const unsigned bits = laneBits128<Unit>(_mm_and_si128(headHits, tailHits));
        if (bits != 0) {
            const qsizetype found = acceptFirst<Unit>(position, bits, accept);
            if (found >= 0)
                return found;
        }
    }
    return -1;
}

namespace detail {

// The candidates among the 32 bytes at one position, as a lane mask.
template <class Unit, int Members>
__attribute__((target("avx2"))) inline __m256i
candidates256(const Unit* at, qsizetype lastOffset, const __m256i* first, const __m256i* last) {
    const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i tail = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + lastOffset));
    __m256i headHits = equal256<Unit>(head, first[0]);
    __m256i tailHits = equal256<Unit>(tail, last[0]);
    for (int index = 1; index < Members; ++index) {
        headHits = _mm256_or_si256(headHits, equal256<Unit>(head, first[index]));
        tailHits = _mm256_or_si256(tailHits, equal256<Unit>(tail, last[index]));
    }
    return _mm256_and_si256(headHits, tailHits);
}

} // namespace detail

template <class Unit, int Members, class Accept>
__attribute__((target("avx2"))) qsizetype scan256(const Unit* data, qsizetype& position,
                                                  qsizetype to, const Filter<Unit>& filter,
                                                  Accept&& accept) {
    using namespace detail;
    constexpr qsizetype Lanes = 32 / sizeof(Unit);
    __m256i first[Members];
    __m256i last[Members];
    for (int index = 0; index < Members; ++index) {
        first[index] = splat256(filter.firstMembers[index < filter.firstCount ? index : 0]);
        last[index] = splat256(filter.lastMembers[index < filter.lastCount ? index : 0]);
    }
    const qsizetype lastOffset = filter.lastOffset;
    // Two registers a round, with one test for both: candidates are rare.
    for (; position + 2 * Lanes <= to; position += 2 * Lanes) {
        const __m256i low = candidates256<Unit, Members>(data + position, lastOffset, first, last);
        const __m256i high =
            candidates256<Unit, Members>(data + position + Lanes, lastOffset, first, last);
        const __m256i either = _mm256_or_si256(low, high);
        if (_mm256_testz_si256(either, either))
            continue;
        qsizetype found = acceptFirst<Unit>(position, laneBits256<Unit>(low), accept);
        if (found < 0)
            found = acceptFirst<Unit>(position + Lanes, laneBits256<Unit>(high), accept);
        if (found >= 0)
            return found;
    }
    for (; position + Lanes <= to; position += Lanes) {
        const __m256i mask = candidates256<Unit, Members>(data + position, lastOffset, first, last);
        const qsizetype found = acceptFirst<Unit>(position, laneBits256<Unit>(mask), accept);
        if (found >= 0)
            return found;
    }
    return -1;
}

#endif

} // namespace textquarry::CandidateScan
