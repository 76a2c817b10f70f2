// Number conversions: the locale-aware and plain readers, the plain writer, the display
// patterns, and the Double-to-Int32 conversion.
#include "platform/system/NumberFormat.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>

using namespace NumberFormat;

class NumberFormatTest : public QObject {
    Q_OBJECT
private slots:
    // The default locale goes back to C before and after each row, so the French and Arabic rows
    // do not change the marks that other rows read and write.
    void init() { QLocale::setDefault(QLocale::c()); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void cdbl_data();
    void cdbl();
    void val_data();
    void val();
    void str_data();
    void str();
    void format_data();
    void format();
    void frenchWritesAndReadsItsComma();
    void anotherMarkWritesThePoint_data();
    void anotherMarkWritesThePoint();
    void toInt32_data();
    void toInt32();
};

void NumberFormatTest::cdbl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    // The partial numbers a field accepts while the user types.
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("lone minus") << "-" << 0.0;
    QTest::newRow("lone mark") << "." << 0.0;
    // A dangling exponent letter or exponent sign is dropped, and the digits before it still
    // count.
    QTest::newRow("exponent letter only") << "1e" << 1.0;
    QTest::newRow("exponent sign only") << "1e-" << 1.0;
    QTest::newRow("no integer part") << ".5" << 0.5;
    QTest::newRow("signed, no integer part") << "-.5" << -0.5;
    // Either mark is the decimal mark.
    QTest::newRow("point") << "1.5" << 1.5;
    QTest::newRow("comma") << "1,5" << 1.5;
    QTest::newRow("exponent") << "2,5E-2" << 0.025;
    QTest::newRow("trailing letters") << "12abc" << 12.0;
    // Reading stops at the second mark, so only 1.2 is taken.
    QTest::newRow("second mark ends it") << "1.2.3" << 1.2;
    QTest::newRow("letters first") << "abc" << 0.0;
    // Beyond the range of a Double: too small reads as 0, too large as infinity.
    QTest::newRow("too small") << "1e-400" << 0.0;
    QTest::newRow("too small, negative") << "-1e-400" << 0.0;
    // 0.00012e-321 is 1.2e-325, which is below the smallest subnormal Double, so it reads as 0.
    QTest::newRow("too small, digits after the mark") << "0,00012e-321" << 0.0;
    // An exponent far too large for an integer still reads as 0 rather than wrapping around to a
    // large value.
    QTest::newRow("too small, huge exponent") << "5e-99999999999999999999999" << 0.0;
    // 4.9e-324 is the smallest positive subnormal Double, and it must survive as itself.
    QTest::newRow("smallest Double") << "4.9e-324" << 4.9e-324;
    QTest::newRow("too large") << "1e400" << std::numeric_limits<double>::infinity();
    QTest::newRow("too large, negative") << "-1e400" << -std::numeric_limits<double>::infinity();
    // 10000e305 is 1e309, which is above the largest Double of about 1.8e308, although the written
    // exponent alone is in range.
    QTest::newRow("too large, small exponent") << "10000e305" << std::numeric_limits<double>::infinity();
    // 0.5e310 is 5e309, which is still too large once the digits after the mark are taken into
    // account.
    QTest::newRow("too large, digits after the mark") << "0.5e310" << std::numeric_limits<double>::infinity();
}

void NumberFormatTest::cdbl()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(CDbl(text), expected);
}

void NumberFormatTest::val_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("whole") << "42" << 42.0;
    QTest::newRow("negative") << "-3" << -3.0;
    QTest::newRow("leading blanks") << "  7" << 7.0;
    QTest::newRow("trailing letter") << "5b" << 5.0;
    // Val takes only the point as a mark, so it stops at the comma and reads 1.
    QTest::newRow("comma is not a mark") << "1,5" << 1.0;
    QTest::newRow("point") << "2.25" << 2.25;
    QTest::newRow("exponent") << "1e2" << 100.0;
    QTest::newRow("lone plus") << "+" << 0.0;
}

void NumberFormatTest::val()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(Val(text), expected);
}

void NumberFormatTest::str_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << 12.0 << "12";
    QTest::newRow("negative whole") << -3.0 << "-3";
    // Negative zero is written without its sign.
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("fraction") << 0.1 << "0.1";
    // Large values switch to exponent form with a signed exponent.
    QTest::newRow("large") << 1e20 << "1e+20";
}

void NumberFormatTest::str()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(Str(value), expected);
}

void NumberFormatTest::format_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    // "-###.0##" asks for at least one decimal and at most three, so 1.0 is written "1.0" and 0.5
    // is written "0.5".
    const QString field = QStringLiteral("-###.0##");
    QTest::newRow("half") << 0.5 << field << "0.5";
    QTest::newRow("one") << 1.0 << field << "1.0";
    QTest::newRow("zero") << 0.0 << field << "0.0";
    // In Doubles, 0.7 + 0.1 is 0.7999999999999999, and rounding to three decimals gives 0.8.
    QTest::newRow("sum below 0.8") << 0.7 + 0.1 << field << "0.8";
    QTest::newRow("three decimals at most") << 0.12345 << field << "0.123";
    QTest::newRow("negative") << -0.25 << field << "-0.25";
    // -0.0001 rounds to 0.000, and a result that rounds to zero loses its minus sign.
    QTest::newRow("rounds to zero: no sign") << -0.0001 << field << "0.0";
    // An integer part wider than the # places is written in full, not cut.
    QTest::newRow("more integer digits than places") << 12345.5 << field << "12345.5";
    // Scientific patterns keep six decimals and always sign the exponent, without padding it: 1.5
    // is written 1.500000e+0.
    const QString sci = QStringLiteral("-#.000000e");
    QTest::newRow("sci one and a half") << 1.5 << sci << "1.500000e+0";
    QTest::newRow("sci small") << 0.00015 << sci << "1.500000e-4";
    QTest::newRow("sci negative") << -8.0 << sci << "-8.000000e+0";
    // The mantissa rounds to 10.000000, so it is normalised again and the exponent goes up by one.
    QTest::newRow("sci rounds up a decade") << 9.9999999 << sci << "1.000000e+1";
    QTest::newRow("sci zero") << 0.0 << sci << "0.000000e+0";
    QTest::newRow("two fixed decimals") << 2.5 << "0.00" << "2.50";
    // A comma in the pattern groups the digits by thousands.
    QTest::newRow("grouping") << 1234567.0 << "#,###" << "1,234,567";
    QTest::newRow("byte count") << 1234.0 << "##########" << "1234";
    QTest::newRow("byte count zero") << 0.0 << "##########" << "0";
    QTest::newRow("literals kept") << 5.0 << "0 %" << "5 %";
    QTest::newRow("plus sign") << 3.0 << "+0" << "+3";
}

void NumberFormatTest::format()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(Format(value, pattern), expected);
}

void NumberFormatTest::frenchWritesAndReadsItsComma()
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // Under French the decimal mark written is the comma.
    QCOMPARE(Format(0.5, QStringLiteral("-###.0##")), QStringLiteral("0,5"));
    QCOMPARE(CDbl(QStringLiteral("0,5")), 0.5);
    // A point typed in a French locale still reads as the decimal mark.
    QCOMPARE(CDbl(QStringLiteral("0.5")), 0.5);
    // The plain functions ignore the locale.
    QCOMPARE(Str(0.5), QStringLiteral("0.5"));
    // Val ignores the locale, so the comma stops it and 0 is read.
    QCOMPARE(Val(QStringLiteral("0,5")), 0.0);
}

// Locales whose decimal mark is neither "." nor "," (Arabic, Persian...): the numbers
// written must read back, so they take the point, and Western digits.
void NumberFormatTest::anotherMarkWritesThePoint_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("Arabic, Egypt") << "ar_EG";
    QTest::newRow("Persian, Iran") << "fa_IR";
}

void NumberFormatTest::anotherMarkWritesThePoint()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    // Checks that the locale really uses another mark; with "." or "," the row would prove
    // nothing.
    QVERIFY(QLocale().decimalPoint() != QLatin1String(".") && QLocale().decimalPoint() != QLatin1String(","));
    QCOMPARE(Format(0.5, QStringLiteral("-###.0##")), QStringLiteral("0.5"));
    QCOMPARE(Format(-0.25, QStringLiteral("-#.000000e")), QStringLiteral("-2.500000e-1"));
    // An empty pattern still writes the point, not the locale's mark.
    QCOMPARE(Format(0.75, QString()), QStringLiteral("0.75"));
    // What Format writes under this locale must read back through CDbl to the same value.
    QCOMPARE(CDbl(Format(0.6, QStringLiteral("-###.0##"))), 0.6);
    // The locale's own mark, typed, still reads.
    QCOMPARE(CDbl(QStringLiteral("0") + QLocale().decimalPoint() + QStringLiteral("5")), 0.5);
}

void NumberFormatTest::toInt32_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    // 2.9 becomes 2 because the conversion truncates and does not round.
    QTest::newRow("truncates up") << 2.9 << 2;
    QTest::newRow("truncates toward zero") << -2.9 << -2;
    // Values out of range saturate at the qint32 limits instead of wrapping.
    QTest::newRow("above the range") << 1e12 << std::numeric_limits<qint32>::max();
    QTest::newRow("below the range") << -1e12 << std::numeric_limits<qint32>::min();
    // NaN maps to 0, while infinity saturates like any value above the range.
    QTest::newRow("not a number") << std::nan("") << 0;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << std::numeric_limits<qint32>::max();
}

void NumberFormatTest::toInt32()
{
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(ToInt32(value), expected);
}

QTEST_GUILESS_MAIN(NumberFormatTest)
#include "NumberFormatTest.moc"
