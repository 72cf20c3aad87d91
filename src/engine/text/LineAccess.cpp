/*
 * Finds and counts line breaks, where a break is only a carriage return directly followed by a
 * line feed; a lone line feed or carriage return is ordinary text. Each operation has a byte and a
 * UTF-16 form with the same logic: line feeds are found first and the unit before each is then
 * checked.
 */
#include "LineAccess.h"

#include "CandidateScan.h"

#include <cstring>

namespace textquarry::LineScan {

namespace {

// The last place of byte among the size bytes from data, or null when absent; glibc's memrchr does
// this in one call, elsewhere a backward loop does.
const char* findLastByte(const char* data, char byte, qsizetype size) {
#if defined(__GLIBC__)
    return static_cast<const char*>(memrchr(data, byte, size_t(size)));
#else
    for (qsizetype index = size - 1; index >= 0; --index) {
        if (data[index] == byte)
            return data + index;
    }
    return nullptr;
#endif
}

} // namespace

// Returns the carriage return of the first pair at or after from, or size when there is none; an
// unpaired line feed is passed over and the search resumes after it. Example: in "a\nb\r\nc" from
// 0, the line feed at 1 follows 'a' and is skipped, and the one at 4 follows '\r', giving 3.
qsizetype nextBreak(const char* data, qsizetype size, qsizetype from) {
    // The line feed of a pair that starts at from or later.
    qsizetype position = from + 1;
    while (position < size) {
        const auto* found =
            static_cast<const char*>(std::memchr(data + position, '\n', size_t(size - position)));
        if (!found)
            return size;
        const qsizetype lineFeed = found - data;
        if (data[lineFeed - 1] == '\r')
            return lineFeed - 1;
        position = lineFeed + 1;
    }
    return size;
}

qsizetype nextBreak(const char16_t* data, qsizetype size, qsizetype from) {
    qsizetype position = from + 1;
    while (position < size) {
        const qsizetype found = QStringView(data + position, size - position).indexOf(u'\n');
        if (found < 0)
            return size;
        const qsizetype lineFeed = position + found;
        if (data[lineFeed - 1] == u'\r')
            return lineFeed - 1;
        position = lineFeed + 1;
    }
    return size;
}

// Returns one past the line feed of the last pair lying in [floor, position), or floor when there
// is none. Example: in "ab\r\ncd" with floor 0 and position 5, the line feed at 3 follows '\r',
// giving 4.
qsizetype lineStart(const char* data, qsizetype position, qsizetype floor) {
    // A pair's line feed stands one past its carriage return, at floor + 1
    // or later.
    qsizetype limit = position;
    // Fewer than two units between floor and limit cannot hold a pair.
    while (limit > floor + 1) {
        const char* found = findLastByte(data + floor, '\n', limit - floor);
        if (!found)
            return floor;
        const qsizetype lineFeed = found - data;
        // An unpaired line feed only narrows the search to the units before it.
        if (lineFeed > floor && data[lineFeed - 1] == '\r')
            return lineFeed + 1;
        limit = lineFeed;
    }
    return floor;
}

qsizetype lineStart(const char16_t* data, qsizetype position, qsizetype floor) {
    qsizetype limit = position;
    while (limit > floor + 1) {
        const qsizetype found = QStringView(data + floor, limit - floor).lastIndexOf(u'\n');
        if (found < 0)
            return floor;
        const qsizetype lineFeed = floor + found;
        if (lineFeed > floor && data[lineFeed - 1] == u'\r')
            return lineFeed + 1;
        limit = lineFeed;
    }
    return floor;
}

#if defined(__SSE2__)
namespace {

// Adds up the lanes of byte counters.
qint64 sumLanes(__m128i counters) {
    // Summing absolute differences from zero adds each half's eight byte counters into a 64-bit
    // lane; the high sum, at most 8 × 255 = 2040, fits the 16-bit word 4 read here.
    const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    return qint64(_mm_cvtsi128_si64(sums)) + qint64(_mm_extract_epi16(sums, 4));
}

#if defined(TQ_HAVE_CANDIDATE_SCAN)
// 0xFF for each of the 32 bytes from at that is the line feed of a CR LF pair.
__attribute__((target("avx2"))) inline __m256i pairsAt(const char* at, __m256i lineFeed,
                                                       __m256i carriageReturn) {
    const __m256i units = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    // Loading from at - 1 lines every byte up with the one before it, so a pair split across two
    // blocks is still found.
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at - 1));
    return _mm256_and_si256(_mm256_cmpeq_epi8(units, lineFeed),
                            _mm256_cmpeq_epi8(before, carriageReturn));
}

// The CR LF pairs whose line feed lies in [position, to), 64 bytes at a time
// while they fit; leaves position where it stopped.
__attribute__((target("avx2"))) qint64 countPairsWide(const char* data, qsizetype& position,
                                                      qsizetype to) {
    const __m256i lineFeed = _mm256_set1_epi8('\n');
    const __m256i carriageReturn = _mm256_set1_epi8('\r');
    const char* next = data + position;
    // Whole 64-byte blocks are counted here; the caller counts what remains.
    qsizetype blocks = (to - position) / 64;
    position += blocks * 64;
    qint64 pairs = 0;
    while (blocks > 0) {
        // Two counters of up to 255 per lane, 64 bytes a round.
        const qsizetype rounds = std::min<qsizetype>(blocks, 255);
        blocks -= rounds;
        __m256i low = _mm256_setzero_si256();
        __m256i high = _mm256_setzero_si256();
        for (qsizetype round = 0; round < rounds; ++round, next += 64) {
            // A pair's mask byte 0xFF is -1 as a byte, so subtracting it adds one to that lane.
            low = _mm256_sub_epi8(low, pairsAt(next, lineFeed, carriageReturn));
            high = _mm256_sub_epi8(high, pairsAt(next + 32, lineFeed, carriageReturn));
        }
        const __m256i sums = _mm256_add_epi64(_mm256_sad_epu8(low, _mm256_setzero_si256()),
                                              _mm256_sad_epu8(high, _mm256_setzero_si256()));
        pairs += _mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
                 _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3);
    }
    return pairs;
}
#endif

} // namespace
#endif

// Counts the pairs lying wholly inside [from, to); starting at from + 1 keeps every look at the
// unit before inside the range. The AVX2 pass, the SSE2 pass and the final loop each go on from
// where the previous one left position.
qint64 countPairs(const char* data, qsizetype from, qsizetype to) {
    qint64 pairs = 0;
    qsizetype position = from + 1;
#if defined(TQ_HAVE_CANDIDATE_SCAN)
    // The processor is asked once, on the first call.
    static const bool wide = CandidateScan::hasWideVectors();
    if (wide)
        pairs += countPairsWide(data, position, to);
#endif
#if defined(__SSE2__)
    // Sixteen line feeds at a time, each against the unit before it; a pair
    // adds one to its lane's counter (a lane holds up to 255).
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    while (position + 16 <= to) {
        __m128i counters = _mm_setzero_si128();
        for (int round = 0; round < 255 && position + 16 <= to; ++round, position += 16) {
            const __m128i units =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + position));
            const __m128i before =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + position - 1));
            const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(units, lineFeed),
                                               _mm_cmpeq_epi8(before, carriageReturn));
            counters = _mm_sub_epi8(counters, both);
        }
        pairs += sumLanes(counters);
    }
#endif
    // The last positions, fewer than one register's worth, are checked singly; each comparison
    // adds 1 or 0.
    for (; position < to; ++position)
        pairs += data[position] == '\n' && data[position - 1] == '\r';
    return pairs;
}

// The UTF-16 count: eight units a register, with no AVX2 pass.
qint64 countPairs(const char16_t* data, qsizetype from, qsizetype to) {
    qint64 pairs = 0;
    qsizetype position = from + 1;
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi16('\n');
    const __m128i carriageReturn = _mm_set1_epi16('\r');
    while (position + 8 <= to) {
        __m128i counters = _mm_setzero_si128();
        for (int round = 0; round < 255 && position + 8 <= to; ++round, position += 8) {
            const __m128i units =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + position));
            const __m128i before =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + position - 1));
            // A unit's pair mask is two 0xFF bytes: count its low byte only.
            const __m128i both = _mm_and_si128(_mm_cmpeq_epi16(units, lineFeed),
                                               _mm_cmpeq_epi16(before, carriageReturn));
            counters = _mm_sub_epi8(counters, _mm_and_si128(both, _mm_set1_epi16(0x00FF)));
        }
        pairs += sumLanes(counters);
    }
#endif
    for (; position < to; ++position)
        pairs += data[position] == u'\n' && data[position - 1] == u'\r';
    return pairs;
}

} // namespace textquarry::LineScan
