#include "Windows1252.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace textquarry::Windows1252 {

namespace {

// Bytes 0x80 to 0x9F; every other byte is the code point of the same value.
// The five bytes the code page leaves undefined keep their own value.
constexpr std::array<char16_t, 32> HighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

constexpr std::array<char16_t, 256> makeDecodeTable() {
    std::array<char16_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        table[byte] = (byte >= 0x80 && byte <= 0x9F) ? HighControlRange[byte - 0x80]
                                                     : static_cast<char16_t>(byte);
    return table;
}

constexpr std::array<char16_t, 256> DecodeTable = makeDecodeTable();

} // namespace

std::optional<char> encodeUnit(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<char>(unit);
    for (int index = 0; index < int(HighControlRange.size()); ++index) {
        if (HighControlRange[index] == unit)
            return static_cast<char>(0x80 + index);
    }
    return std::nullopt;
}

bool needsUnicode(QStringView text) {
    for (const QChar character : text) {
        if (character.unicode() != 0xFEFF && !encodeUnit(character.unicode()))
            return true;
    }
    return false;
}

bool hasByteForEvery(QStringView text) {
    for (const QChar character : text) {
        if (!encodeUnit(character.unicode()))
            return false;
    }
    return true;
}

char16_t toUnicode(unsigned char byte) {
    return DecodeTable[byte];
}

void decodeInto(char16_t* out, const char* data, qsizetype size) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    qsizetype index = 0;
#if defined(__SSE2__)
    // Every byte outside 0x80 to 0x9F is its own code point: widen sixteen
    // at a time, and look those up one by one only where they occur.
    const __m128i zero = _mm_setzero_si128();
    const __m128i shift = _mm_set1_epi8(char(0x80));
    const __m128i rangeSize = _mm_set1_epi8(0x20);
    for (; index + 16 <= size; index += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + index));
        // After the shift, 0x80 to 0x9F become 0 to 31 and all others fall
        // below 0 or reach 32 and more, as signed bytes.
        const __m128i shifted = _mm_add_epi8(block, shift);
        const __m128i inRange = _mm_and_si128(_mm_cmplt_epi8(shifted, rangeSize),
                                              _mm_cmpgt_epi8(shifted, _mm_set1_epi8(-1)));
        if (_mm_movemask_epi8(inRange) != 0) {
            for (qsizetype lane = index; lane < index + 16; ++lane)
                out[lane] = DecodeTable[bytes[lane]];
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + index), _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + index + 8),
                         _mm_unpackhi_epi8(block, zero));
    }
#endif
    for (; index < size; ++index)
        out[index] = DecodeTable[bytes[index]];
}

QString decode(const char* data, qsizetype size) {
    QString text(size, Qt::Uninitialized);
    decodeInto(reinterpret_cast<char16_t*>(text.data()), data, size);
    return text;
}

std::optional<QByteArray> encode(QStringView text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype index = 0; index < text.size(); ++index) {
        const std::optional<char> byte = encodeUnit(text[index].unicode());
        if (!byte)
            return std::nullopt;
        bytes[index] = *byte;
    }
    return bytes;
}

} // namespace textquarry::Windows1252
