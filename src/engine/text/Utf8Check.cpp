#include "Utf8Check.h"

#include "CandidateScan.h"

#include <algorithm>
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

#if defined(TQ_HAVE_CANDIDATE_SCAN)
// Whole registers of 32 bytes at a time, each byte judged with the three
// before it: the high and low nibble of the byte before and the high nibble
// of the byte itself name the errors their pair can make (tables below), and
// a byte that follows a three- or four-byte lead closely enough must be a
// continuation. Errors of a sequence still open at the last register's end
// show only with the bytes after it, which the caller checks on its own.
namespace wide {

constexpr char TooShort = 1 << 0;
constexpr char TooLong = 1 << 1;
constexpr char Overlong3 = 1 << 2;
constexpr char TooLarge = 1 << 3;
constexpr char Surrogate = 1 << 4;
constexpr char Overlong2 = 1 << 5;
constexpr char TooLarge1000 = 1 << 6;
constexpr char Overlong4 = 1 << 6;
constexpr char TwoContinuations = char(1 << 7);
constexpr char Carry = TooShort | TooLong | TwoContinuations;

__attribute__((target("avx2"))) inline __m256i table(char a0, char a1, char a2, char a3, char a4,
                                                     char a5, char a6, char a7, char a8, char a9,
                                                     char a10, char a11, char a12, char a13,
                                                     char a14, char a15) {
    return _mm256_setr_epi8(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15,
                            a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15);
}

// The bytes of input moved on by shift, the last ones of previous coming in.
template <int Shift>
__attribute__((target("avx2"))) inline __m256i before(__m256i input, __m256i previous) {
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - Shift);
}

__attribute__((target("avx2"))) bool registersValid(const unsigned char* data, qsizetype count) {
    const __m256i firstHigh = table(
        TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TwoContinuations,
        TwoContinuations, TwoContinuations, TwoContinuations, TooShort | Overlong2, TooShort,
        TooShort | Overlong3 | Surrogate, TooShort | TooLarge | TooLarge1000 | Overlong4);
    constexpr char Large = Carry | TooLarge | TooLarge1000;
    const __m256i firstLow = table(Carry | Overlong3 | Overlong2 | Overlong4, Carry | Overlong2,
                                   Carry, Carry, Carry | TooLarge, Large, Large, Large, Large,
                                   Large, Large, Large, Large, Large | Surrogate, Large, Large);
    constexpr char Continuation = TooLong | Overlong2 | TwoContinuations;
    const __m256i secondHigh =
        table(TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort,
              Continuation | Overlong3 | TooLarge1000 | Overlong4,
              Continuation | Overlong3 | TooLarge, Continuation | Surrogate | TooLarge,
              Continuation | Surrogate | TooLarge, TooShort, TooShort, TooShort, TooShort);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    __m256i previous = _mm256_setzero_si256();
    __m256i errors = _mm256_setzero_si256();
    for (qsizetype position = 0; position + 32 <= count; position += 32) {
        const __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + position));
        const __m256i before1 = before<1>(input, previous);
        const __m256i cases = _mm256_and_si256(
            _mm256_and_si256(
                _mm256_shuffle_epi8(firstHigh,
                                    _mm256_and_si256(_mm256_srli_epi16(before1, 4), nibble)),
                _mm256_shuffle_epi8(firstLow, _mm256_and_si256(before1, nibble))),
            _mm256_shuffle_epi8(secondHigh, _mm256_and_si256(_mm256_srli_epi16(input, 4), nibble)));
        const __m256i third = _mm256_subs_epu8(before<2>(input, previous), _mm256_set1_epi8(0x60));
        const __m256i fourth = _mm256_subs_epu8(before<3>(input, previous), _mm256_set1_epi8(0x70));
        const __m256i mustContinue =
            _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
        errors = _mm256_or_si256(errors, _mm256_xor_si256(mustContinue, cases));
        previous = input;
    }
    return _mm256_testz_si256(errors, errors);
}

} // namespace wide
#endif

} // namespace

int continuedBytes(const char* before, qsizetype count) {
    const auto* data = reinterpret_cast<const unsigned char*>(before);
    for (qsizetype back = 1; back <= std::min<qsizetype>(count, 3); ++back) {
        const unsigned char byte = data[count - back];
        if ((byte & 0xC0) != 0x80) {
            const int length = byte >= 0x80 ? sequenceLength(byte) : 0;
            return length > back ? int(length - back) : 0;
        }
    }
    return 0;
}

qsizetype openSequenceStart(const char* bytes, qsizetype from, qsizetype size) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    for (qsizetype position = size - 1; position >= std::max<qsizetype>(from, size - 3);
         --position) {
        if ((data[position] & 0xC0) != 0x80) {
            const int length = data[position] >= 0xC0 ? sequenceLength(data[position]) : 0;
            return length > size - position ? position : size;
        }
    }
    return size;
}

bool sequencesValid(const char* bytes, qsizetype from, qsizetype to, qsizetype size) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    // A sequence that starts up to three bytes before from and reaches into
    // [from, to) is judged by the part that holds its start.
    const qsizetype before = std::min<qsizetype>(from, 3);
    qsizetype position = from + continuedBytes(bytes + from - before, before);
#if defined(TQ_HAVE_CANDIDATE_SCAN)
    // Whole registers first, from a sequence's start; the sequence still open
    // at their end is judged one by one below, with what follows it.
    static const bool registers = CandidateScan::hasWideVectors();
    if (registers && to - position >= 64) {
        const qsizetype end = position + (to - position) / 32 * 32;
        if (!wide::registersValid(data + position, end - position))
            return false;
        position = end;
        for (qsizetype back = 1; back <= 3; ++back) {
            const unsigned char byte = data[end - back];
            if (byte >= 0xC0) {
                const int length = sequenceLength(byte);
                if (length == 0 || length > back)
                    position = end - back;
                break;
            }
            if (byte < 0x80)
                break;
        }
    }
#endif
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
