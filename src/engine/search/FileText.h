#pragma once

#include "engine/system/InputFile.h"

#include <QString>
#include <stop_token>

namespace textquarry {

// Whether every byte of an open file, from 0 to size, is UTF-8: the whole
// file decides, not its start. A large file is checked in parts at once, each
// judging the sequences that start in it. Throws Failure when the file cannot
// be read or came up shorter than size; a stop asked for ends it early (the
// answer is then of no use).
// chunkBytes is read at a time, partBytes the least a part on a thread of its
// own checks (tests make them small).
bool FileIsUtf8(InputFile& file, qint64 size, const QString& path, const std::stop_token& stop,
                qint64 chunkBytes = qint64(256) << 10, qint64 partBytes = qint64(32) << 20);

} // namespace textquarry
