/*
 * Finds, looks back for and counts LF line breaks, in bytes or UTF-16 units. A break's start takes
 * in a CR right before its line feed, but only when that CR stands at or after the caller's from.
 */
#include "LineEnds.h"

#include <QStringView>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace textquarry::LineScan {

namespace {

// With "ab\r\n" and the line feed at 3, from 0 gives 2 and from 3 gives 3: no unit before from is
// read.
template <class Unit>
qsizetype withCarriageReturn(const Unit* data, qsizetype lineFeed, qsizetype from) {
    return lineFeed > from && data[lineFeed - 1] == Unit('\r') ? lineFeed - 1 : lineFeed;
}

} // namespace

qsizetype nextLineFeedBreak(const char* data, qsizetype size, qsizetype from) {
    if (from >= size)
        return size;
    const auto* found =
        static_cast<const char*>(std::memchr(data + from, '\n', size_t(size - from)));
    return found ? withCarriageReturn(data, found - data, from) : size;
}

qsizetype nextLineFeedBreak(const char16_t* data, qsizetype size, qsizetype from) {
    if (from >= size)
        return size;
    const qsizetype found = QStringView(data + from, size - from).indexOf(u'\n');
    return found >= 0 ? withCarriageReturn(data, from + found, from) : size;
}

qsizetype lineFeedLineStart(const char* data, qsizetype position, qsizetype floor) {
    if (position <= floor)
        return floor;
#if defined(__GLIBC__)
    // memrchr scans [floor, position) from its end, so its hit is the last line feed; the loop
    // below does the same unit by unit.
    const auto* found =
        static_cast<const char*>(memrchr(data + floor, '\n', size_t(position - floor)));
    return found ? found - data + 1 : floor;
#else
    for (qsizetype index = position - 1; index >= floor; --index) {
        if (data[index] == '\n')
            return index + 1;
    }
    return floor;
#endif
}

qsizetype lineFeedLineStart(const char16_t* data, qsizetype position, qsizetype floor) {
    if (position <= floor)
        return floor;
    const qsizetype found = QStringView(data + floor, position - floor).lastIndexOf(u'\n');
    return found >= 0 ? floor + found + 1 : floor;
}

qint64 countLineFeeds(const char* data, qsizetype from, qsizetype to) {
    qint64 count = 0;
    qsizetype position = from;
#if defined(__SSE2__)
    // Sixteen bytes at a time; a line feed adds one to its lane's counter (a
    // lane holds up to 255).
    const __m128i lineFeed = _mm_set1_epi8('\n');
    while (position + 16 <= to) {
        __m128i counters = _mm_setzero_si128();
        for (int round = 0; round < 255 && position + 16 <= to; ++round, position += 16) {
            const __m128i units =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + position));
            // A match compares to all ones, -1 in its lane, so subtracting it adds one; at most
            // 255 rounds keeps a lane from wrapping.
            counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(units, lineFeed));
        }
        // Each eight-byte half sums into the low 64 bits and word 4; all line feeds over 255
        // rounds give 8 × 255 = 2040 per half, 4080 in all.
        const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
        count += qint64(_mm_cvtsi128_si64(sums)) + qint64(_mm_extract_epi16(sums, 4));
    }
#endif
    // The tail under sixteen bytes, or the whole range without SSE2, one byte at a time.
    for (; position < to; ++position)
        count += data[position] == '\n';
    return count;
}

qint64 countLineFeeds(const char16_t* data, qsizetype from, qsizetype to) {
    qint64 count = 0;
    for (qsizetype position = from; position < to; ++position)
        count += data[position] == u'\n';
    return count;
}

} // namespace textquarry::LineScan
