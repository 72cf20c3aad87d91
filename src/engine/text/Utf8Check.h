#pragma once

#include <QtGlobal>

// Whether a file's bytes are UTF-8, decided over the whole file: every
// sequence is a shortest form of a scalar value (no surrogates, nothing above
// U+10FFFF). A file is checked in parts, each part judging the sequences that
// start in it (reading on past its end for the last one), so that parts
// checked apart, even at once, give together the answer for the whole file.
namespace textquarry::Utf8Check {

// The UTF-8 byte-order mark EF BB BF.
inline constexpr qsizetype MarkBytes = 3;
bool startsWithMark(const char* data, qsizetype size);

// How many bytes the sequence led by this byte has: 1 to 4, or 0 for a byte
// that leads no sequence (a continuation byte, C0, C1, F5 and above).
int sequenceLength(unsigned char lead);

// The length of the valid sequence at data[0], reading no further than size
// bytes; 0 when it is invalid or cut short.
int validSequenceAt(const unsigned char* data, qsizetype size);

// How many bytes from a point on continue a sequence that starts in the
// count (at most three) bytes before it, given as before; 0 when none does.
// Those bytes are judged with the sequence, by whoever judges its start.
int continuedBytes(const char* before, qsizetype count);

// Where a sequence that starts in [from, size) but reaches past size starts
// (it is cut short by the end of the bytes at hand); size when none does.
qsizetype openSequenceStart(const char* data, qsizetype from, qsizetype size);

// True when every sequence that starts in [from, to) is valid; the last one
// may reach up to size. The three bytes before from, where data holds them,
// tell whether the first bytes at from continue a sequence that starts
// before it; that sequence is left to the part that holds its start.
bool sequencesValid(const char* data, qsizetype from, qsizetype to, qsizetype size);

// True when all of data is UTF-8.
inline bool isValid(const char* data, qsizetype size) {
    return sequencesValid(data, 0, size, size);
}

} // namespace textquarry::Utf8Check
