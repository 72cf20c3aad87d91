#pragma once

#include "engine/system/InputFile.h"

#include <QString>
#include <stop_token>

namespace textquarry {

// Whether the sequences of an open file that start from `from` on, up to
// size, are UTF-8 (the ones that start before it are left to whoever checked
// those bytes; from 0 the whole file decides). A large rest is checked in
// parts at once, each judging the sequences that start in it. Throws Failure
// when the file cannot be read or came up shorter than size; a stop asked for
// ends it early (the answer is then of no use).
// chunkBytes is read at a time, partBytes the least a part on a thread of its
// own checks (tests make them small).
bool RestIsUtf8(InputFile& file, qint64 from, qint64 size, const QString& path,
                const std::stop_token& stop, qint64 chunkBytes = qint64(256) << 10,
                qint64 partBytes = qint64(32) << 20);

// What the first bytes of an open file tell of it being UTF-8.
enum class Utf8Start {
    No,    // they are not: the file is no UTF-8
    Whole, // they are the whole file, and it is
    SoFar, // they are, and the rest is to be seen
};
// Looks at the sequences that start in the first `bytes` bytes of the file
// (size long), and whether it starts with a UTF-8 mark. Throws Failure as
// RestIsUtf8 does.
Utf8Start LookAtUtf8Start(InputFile& file, qint64 size, qint64 bytes, const QString& path,
                          bool* startsWithMark);

} // namespace textquarry
