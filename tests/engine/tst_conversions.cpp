/*
 * Table-driven tests for three text-to-number conversions. IsNumeric decides whether a string
 * reads as a decimal number with optional sign, point and exponent. ToLong and ToInteger round
 * such a string to a 32-bit or a 16-bit integer. The rows show that halves go to the even
 * neighbour, that results out of range throw a Failure described as "Overflow", and that text
 * which is not a number throws one described as "Type mismatch". Both conversion tests use one
 * pattern: an empty failure column means the call must return the value, and otherwise the thrown
 * description must equal the column.
 */
#include "engine/system/Failure.h"
#include "engine/text/Conversions.h"

#include <QTest>

using namespace textquarry;

using namespace Qt::StringLiterals;

class TestConversions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void isNumeric_data();
    void isNumeric();
    void toLong_data();
    void toLong();
    void toInteger_data();
    void toInteger();
};

void TestConversions::isNumeric_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");

    // Empty and blank-only text are not numeric, although blanks around digits are accepted.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("blanks only") << u"  "_s << false;
    QTest::newRow("digit") << u"7"_s << true;
    QTest::newRow("blanks around") << u" \t12 "_s << true;
    QTest::newRow("plus") << u"+3"_s << true;
    QTest::newRow("minus") << u"-3"_s << true;
    QTest::newRow("fraction") << u"2.5"_s << true;
    QTest::newRow("leading point") << u".5"_s << true;
    QTest::newRow("trailing point") << u"5."_s << true;
    QTest::newRow("exponent") << u"1e3"_s << true;
    QTest::newRow("signed exponent") << u"-1.5E-2"_s << true;
    QTest::newRow("point alone") << u"."_s << false;
    QTest::newRow("sign alone") << u"-"_s << false;
    QTest::newRow("exponent without digits") << u"1e"_s << false;
    QTest::newRow("exponent alone") << u"e5"_s << false;
    QTest::newRow("two points") << u"1.2.3"_s << false;
    QTest::newRow("letters") << u"abc"_s << false;
    QTest::newRow("digits then letters") << u"12a"_s << false;
    QTest::newRow("blank inside") << u"1 2"_s << false;
    QTest::newRow("two signs") << u"+-1"_s << false;
    // "1e400" has a number's form even though it is beyond a double's range; ToLong reports it as
    // Overflow instead.
    QTest::newRow("huge") << u"1e400"_s << true;
}

void TestConversions::isNumeric() {
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QCOMPARE(textquarry::IsNumeric(text), numeric);
}

void TestConversions::toLong_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("value");
    QTest::addColumn<QString>("failure");

    QTest::newRow("whole") << u"7"_s << 7 << QString();
    QTest::newRow("blanks around") << u" 12 "_s << 12 << QString();
    // Ties round to the even integer: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Values off the
    // half round to the nearest integer, so -2.51 gives -3.
    QTest::newRow("half down to even") << u"2.5"_s << 2 << QString();
    QTest::newRow("half up to even") << u"3.5"_s << 4 << QString();
    QTest::newRow("negative half to even") << u"-2.5"_s << -2 << QString();
    QTest::newRow("below half") << u"2.49"_s << 2 << QString();
    QTest::newRow("above half") << u"-2.51"_s << -3 << QString();
    QTest::newRow("exponent") << u"1.5e3"_s << 1500 << QString();
    // 1e-400 is too small for a double and comes out as 0 instead of failing.
    QTest::newRow("tiny") << u"1e-400"_s << 0 << QString();
    QTest::newRow("largest") << u"2147483647"_s << 2147483647 << QString();
    // This is written as -2147483647 - 1 because the literal 2147483648 does not fit in an int, so
    // negating it would produce a wider type.
    QTest::newRow("smallest") << u"-2147483648"_s << qint32(-2147483647 - 1) << QString();
    // The integer part fits, but the tie rounds to the even 2147483648, one past the largest
    // qint32, so the conversion overflows.
    QTest::newRow("half above the largest") << u"2147483647.5"_s << 0 << u"Overflow"_s;
    QTest::newRow("one past the largest") << u"2147483648"_s << 0 << u"Overflow"_s;
    QTest::newRow("one past the smallest") << u"-2147483649"_s << 0 << u"Overflow"_s;
    QTest::newRow("beyond double") << u"1e400"_s << 0 << u"Overflow"_s;
    QTest::newRow("empty") << QString() << 0 << u"Type mismatch"_s;
    QTest::newRow("letters") << u"x"_s << 0 << u"Type mismatch"_s;
}

void TestConversions::toLong() {
    QFETCH(QString, text);
    QFETCH(qint32, value);
    QFETCH(QString, failure);
    // If the call returns when a failure was expected, QVERIFY2 fails. If it throws when none was
    // expected, the catch compares against an empty string and fails.
    try {
        const qint32 converted = textquarry::ToLong(text);
        QVERIFY2(failure.isEmpty(), "conversion should have failed");
        QCOMPARE(converted, value);
    } catch (const textquarry::Failure& thrown) {
        QCOMPARE(thrown.description(), failure);
    }
}

void TestConversions::toInteger_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint16>("value");
    QTest::addColumn<QString>("failure");

    QTest::newRow("index") << u"11"_s << qint16(11) << QString();
    QTest::newRow("largest") << u"32767"_s << qint16(32767) << QString();
    // -32768.5 lies halfway between -32769 and -32768; the even neighbour is -32768, which fits in
    // qint16.
    QTest::newRow("smallest, half to even") << u"-32768.5"_s << qint16(-32768) << QString();
    // -32769.5 rounds to the even -32770, which is below qint16's smallest value.
    QTest::newRow("half past the smallest") << u"-32769.5"_s << qint16(0) << u"Overflow"_s;
    QTest::newRow("one past the largest") << u"32768"_s << qint16(0) << u"Overflow"_s;
    // A comma is not accepted as a decimal separator, so "1,5" is a type mismatch, not 1.5.
    QTest::newRow("not a number") << u"1,5"_s << qint16(0) << u"Type mismatch"_s;
}

void TestConversions::toInteger() {
    QFETCH(QString, text);
    QFETCH(qint16, value);
    QFETCH(QString, failure);
    try {
        const qint16 converted = textquarry::ToInteger(text);
        QVERIFY2(failure.isEmpty(), "conversion should have failed");
        QCOMPARE(converted, value);
    } catch (const textquarry::Failure& thrown) {
        QCOMPARE(thrown.description(), failure);
    }
}

QTEST_GUILESS_MAIN(TestConversions)
#include "tst_conversions.moc"
