/*
 * Finds CR LF pairs, the only line breaks here, in Windows-1252 bytes and UTF-16 units, with the
 * same logic in a char and a char16_t overload. nextBreak scans forward, lineStart scans backward
 * without going below a floor, and countPairs tallies pairs in a range, a vector at a time when
 * SSE2 is available. A lone CR or a lone LF is ordinary text, so each LF found is checked against
 * the unit before it.
 */
#include "LineScan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace textquarry::LineScan {

namespace {

// Gives the last occurrence among the first size bytes, or nullptr when there is none; memrchr and
// the fallback loop do the same scan.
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

// Searching from from + 1 skips a LF at from itself, whose CR would lie before from, and keeps the
// one-unit look back inside the buffer.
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
        // A lone LF: resume just past it.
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

// Searches [floor, position) only. In "a\r\nb" with floor 0, position 3 finds the LF at 2 after a
// CR and returns 3, while position 2 sees no LF and returns 0.
qsizetype lineStart(const char* data, qsizetype position, qsizetype floor) {
    // A pair's line feed stands one past its carriage return, at floor + 1
    // or later.
    qsizetype limit = position;
    while (limit > floor + 1) {
        const char* found = findLastByte(data + floor, '\n', limit - floor);
        if (!found)
            return floor;
        const qsizetype lineFeed = found - data;
        if (lineFeed > floor && data[lineFeed - 1] == '\r')
            return lineFeed + 1;
        // Shrinks the range to end before this lone LF; once fewer than two units remain, no pair
        // fits and floor is the answer.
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
    // Summing absolute differences against zero totals each 8-byte half into 16-bit lanes 0 and 4;
    // those two totals together give the count.
    const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    return qint64(_mm_cvtsi128_si64(sums)) + qint64(_mm_extract_epi16(sums, 4));
}

} // namespace
#endif

// Counts each LF in [from + 1, to) whose preceding unit is CR, that is, the pairs that start at or
// after from and end before to.
qint64 countPairs(const char* data, qsizetype from, qsizetype to) {
    qint64 pairs = 0;
    qsizetype position = from + 1;
#if defined(__SSE2__)
    // Sixteen line feeds at a time, each against the unit before it; a pair
    // adds one to its lane's counter (a lane holds up to 255).
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    while (position + 16 <= to) {
        __m128i counters = _mm_setzero_si128();
        // Each round adds at most one per byte lane, so 255 rounds is the most a lane can hold
        // before it is summed and reset.
        for (int round = 0; round < 255 && position + 16 <= to; ++round, position += 16) {
            const __m128i units =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + position));
            const __m128i before =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + position - 1));
            const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(units, lineFeed),
                                               _mm_cmpeq_epi8(before, carriageReturn));
            // A matching lane compares as 0xFF, which is -1 as a byte, so subtracting it adds one.
            counters = _mm_sub_epi8(counters, both);
        }
        pairs += sumLanes(counters);
    }
#endif
    // Counts whatever the vector loop left over, or every unit without SSE2.
    for (; position < to; ++position)
        pairs += data[position] == '\n' && data[position - 1] == '\r';
    return pairs;
}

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
