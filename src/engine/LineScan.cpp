#include "LineScan.h"

#include <cstring>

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

qsizetype lineStart(const char* data, qsizetype position) {
    // A pair's line feed stands at 1 or later.
    qsizetype limit = position;
    while (limit > 1) {
        const char* found = findLastByte(data, '\n', limit);
        if (!found)
            return 0;
        const qsizetype lineFeed = found - data;
        if (lineFeed > 0 && data[lineFeed - 1] == '\r')
            return lineFeed + 1;
        limit = lineFeed;
    }
    return 0;
}

qsizetype lineStart(const char16_t* data, qsizetype position) {
    qsizetype limit = position;
    while (limit > 1) {
        const qsizetype lineFeed = QStringView(data, limit).lastIndexOf(u'\n');
        if (lineFeed < 0)
            return 0;
        if (lineFeed > 0 && data[lineFeed - 1] == u'\r')
            return lineFeed + 1;
        limit = lineFeed;
    }
    return 0;
}

} // namespace textquarry::LineScan
