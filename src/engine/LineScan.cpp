#include "LineScan.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace textquarry::LineScan {

namespace {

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

qint64 countPairs(const char* data, qsizetype from, qsizetype to) {
    qint64 pairs = 0;
    qsizetype position = from + 1;
#if defined(__SSE2__)
    // Sixteen line feeds at a time, each against the unit before it.
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    for (; position + 16 <= to; position += 16) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + position));
        const __m128i before =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + position - 1));
        const __m128i both =
            _mm_and_si128(_mm_cmpeq_epi8(units, lineFeed), _mm_cmpeq_epi8(before, carriageReturn));
        pairs += std::popcount(unsigned(_mm_movemask_epi8(both)));
    }
#endif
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
    for (; position + 8 <= to; position += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + position));
        const __m128i before =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + position - 1));
        const __m128i both = _mm_and_si128(_mm_cmpeq_epi16(units, lineFeed),
                                           _mm_cmpeq_epi16(before, carriageReturn));
        pairs += std::popcount(unsigned(_mm_movemask_epi8(both))) / 2;
    }
#endif
    for (; position < to; ++position)
        pairs += data[position] == u'\n' && data[position - 1] == u'\r';
    return pairs;
}

} // namespace textquarry::LineScan
