#pragma once

#include <QString>
#include <QtGlobal>

namespace textquarry {

// True when the text reads as a number (surrounding blanks allowed, a sign, a
// decimal fraction, an exponent); the empty text is not numeric.
bool IsNumeric(const QString& text);

// Converts a numeric text to a whole number, a fraction going to the nearest
// whole number and a half to the even neighbour. Throws Failure "Type
// mismatch" for a text that is not numeric, "Overflow" outside the range.
qint32 ToLong(const QString& text);
qint16 ToInteger(const QString& text);

} // namespace textquarry
