#pragma once

#include "engine/rows/Utf8Rows.h"

#include <stdexcept>

class QIODevice;

namespace textquarry::cli {

// The output device refused the rows; the run cannot go on.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes rows as UTF-8 to a device, each followed by a terminator byte; see
// Utf8Rows. A device that refuses them throws OutputError.
class Utf8RowWriter final : public Utf8Rows {
public:
    Utf8RowWriter(QIODevice& device, char terminator, qsizetype bufferSize = DefaultBufferSize);
};

} // namespace textquarry::cli
