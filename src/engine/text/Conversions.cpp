#include "Conversions.h"

#include "engine/system/Failure.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace textquarry {

namespace {

bool isBlank(QChar character) {
    return character == u' ' || character == u'\t';
}

bool isDigit(QChar character) {
    return character >= u'0' && character <= u'9';
}

// The text without the blanks around it.
QStringView withoutBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// sign? digits? (. digits?)? (e|E sign? digits)? with at least one digit
// before the exponent.
bool isNumberSyntax(QStringView text) {
    qsizetype position = 0;
    const auto skipDigits = [&] {
        const qsizetype start = position;
        while (position < text.size() && isDigit(text[position]))
            ++position;
        return position - start;
    };
    if (position < text.size() && (text[position] == u'+' || text[position] == u'-'))
        ++position;
    qsizetype mantissaDigits = skipDigits();
    if (position < text.size() && text[position] == u'.') {
        ++position;
        mantissaDigits += skipDigits();
    }
    if (mantissaDigits == 0)
        return false;
    if (position < text.size() && (text[position] == u'e' || text[position] == u'E')) {
        ++position;
        if (position < text.size() && (text[position] == u'+' || text[position] == u'-'))
            ++position;
        if (skipDigits() == 0)
            return false;
    }
    return position == text.size();
}

// Nearest whole number, a half going to the even neighbour.
double roundHalfToEven(double value) {
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction > 0.5)
        return below + 1;
    if (fraction < 0.5)
        return below;
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

template <class Whole> Whole toWhole(const QString& text) {
    const QStringView number = withoutBlanks(text);
    if (!isNumberSyntax(number))
        throwFailure(FailureText::TypeMismatch);
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    // Beyond the range of double a tiny text reads as 0, which is its whole
    // number, and a huge one as infinity.
    if (!ok && value != 0)
        throwFailure(FailureText::Overflow);
    const double rounded = roundHalfToEven(value);
    if (rounded < double(std::numeric_limits<Whole>::min()) ||
        rounded > double(std::numeric_limits<Whole>::max()))
        throwFailure(FailureText::Overflow);
    return static_cast<Whole>(rounded);
}

} // namespace

bool IsNumeric(const QString& text) {
    return isNumberSyntax(withoutBlanks(text));
}

qint32 ToLong(const QString& text) {
    return toWhole<qint32>(text);
}

qint16 ToInteger(const QString& text) {
    return toWhole<qint16>(text);
}

} // namespace textquarry
