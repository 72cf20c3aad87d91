#include "Utf8Check.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace textquarry::Utf8Check {

bool startsWithMark(const char* data, qsizetype size) {
    return size >= MarkBytes && std::memcmp(data, "\xEF\xBB\xBF", MarkBytes) == 0;
}

int sequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead < 0xC2)
        return 0;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return lead < 0xF5 ? 4 : 0;
}

int validSequenceAt(const unsigned char* data, qsizetype size) {
    const int length = sequenceLength(data[0]);
    if (length == 0 || length > size)
        return 0;
    if (length == 1)
        return 1;
    // The second byte's range rules out overlong forms, surrogates and values
    // above U+10FFFF; the others are plain continuation bytes.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    switch (data[0]) {
    case 0xE0:
        low = 0xA0;
        break;
    case 0xED:
        high = 0x9F;
        break;
    case 0xF0:
        low = 0x90;
        break;
    case 0xF4:
        high = 0x8F;
        break;
    default:
        break;
    }
    if (data[1] < low || data[1] > high)
        return 0;
    for (int index = 2; index < length; ++index) {
        if ((data[index] & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

namespace {

// The first position from `from` on, before to, whose byte is not ASCII; to
// when there is none. Sixteen bytes at a time: text with an accented letter
// every few words finds the next one within a register or two.
qsizetype skipAscii(const unsigned char* data, qsizetype from, qsizetype to) {
    qsizetype position = from;
#if defined(__SSE2__)
    for (; position + 64 <= to; position += 64) {
        const auto* at = reinterpret_cast<const __m128i*>(data + position);
        const __m128i any =
            _mm_or_si128(_mm_or_si128(_mm_loadu_si128(at), _mm_loadu_si128(at + 1)),
                         _mm_or_si128(_mm_loadu_si128(at + 2), _mm_loadu_si128(at + 3)));
        if (_mm_movemask_epi8(any) != 0)
            break;
    }
    for (; position + 16 <= to; position += 16) {
        const int high =
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + position)));
        if (high != 0)
            return position + std::countr_zero(unsigned(high));
    }
#endif
    while (position < to && data[position] < 0x80)
        ++position;
    return position;
}

} // namespace

bool sequencesValid(const char* bytes, qsizetype from, qsizetype to, qsizetype size) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    qsizetype position = from;
    // A sequence that starts up to three bytes before from and reaches into
    // [from, to) is judged by the part that holds its start.
    for (qsizetype back = 1; back <= 3 && from - back >= 0; ++back) {
        const unsigned char byte = data[from - back];
        if ((byte & 0xC0) != 0x80) {
            if (byte >= 0x80 && sequenceLength(byte) > back)
                position = from - back + sequenceLength(byte);
            break;
        }
    }
    while (true) {
        position = skipAscii(data, position, to);
        if (position >= to)
            return true;
        const int length = validSequenceAt(data + position, size - position);
        if (length == 0)
            return false;
        position += length;
    }
}

} // namespace textquarry::Utf8Check
