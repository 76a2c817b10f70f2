#include "platform/system/NumberFormat.h"

#include <QByteArray>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace NumberFormat {
namespace {

// The leading number of a text as a C-locale string ("-12.5e3"), or empty when the text
// does not start with one. isMark says which characters count as the decimal mark.
template <typename MarkTest>
QByteArray leadingNumber(const QString &text, MarkTest isMark)
{
    QByteArray out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isDigit = [&](qsizetype k) { return k < n && text.at(k) >= u'0' && text.at(k) <= u'9'; };

    while (i < n && text.at(i).isSpace())
        ++i;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
        out += char(text.at(i++).unicode());
    bool digits = false;
    while (isDigit(i)) {
        out += char(text.at(i++).unicode());
        digits = true;
    }
    if (i < n && isMark(text.at(i))) {
        ++i;
        out += '.';
        while (isDigit(i)) {
            out += char(text.at(i++).unicode());
            digits = true;
        }
    }
    if (!digits)
        return {};
    // An exponent counts only when at least one digit follows the letter (and its sign).
    if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
        qsizetype k = i + 1;
        QByteArray exponent = "e";
        if (k < n && (text.at(k) == u'+' || text.at(k) == u'-'))
            exponent += char(text.at(k++).unicode());
        if (isDigit(k)) {
            while (isDigit(k))
                exponent += char(text.at(k++).unicode());
            out += exponent;
        }
    }
    return out;
}

// The power of ten of the first significant digit of a C-locale number ("0.05e3" gives 1),
// held far inside the range of a long long however long its exponent.
long long decimalOrder(const QByteArray &number)
{
    const qsizetype e = number.indexOf('e');
    const QByteArray mantissa = e < 0 ? number : number.left(e);
    long long exponent = 0;
    if (e >= 0) {
        const bool negative = number.size() > e + 1 && number.at(e + 1) == '-';
        for (qsizetype i = e + 1; i < number.size(); ++i) {
            if (number.at(i) >= '0' && number.at(i) <= '9')
                exponent = std::min(exponent * 10 + (number.at(i) - '0'), 1'000'000'000'000LL);
        }
        if (negative)
            exponent = -exponent;
    }
    const qsizetype mark = mantissa.contains('.') ? mantissa.indexOf('.') : mantissa.size();
    qsizetype first = 0;
    while (first < mantissa.size() && !(mantissa.at(first) >= '1' && mantissa.at(first) <= '9'))
        ++first;
    return exponent + (first < mark ? mark - first - 1 : mark - first);
}

double toDouble(const QByteArray &number)
{
    if (number.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = number.toDouble(&ok);
    if (ok)
        return v;
    // Out of range: toDouble gives up. A number too small for a Double is 0; one too large
    // is the infinity of its sign.
    if (decimalOrder(number) < 0)
        return 0.0;
    return number.startsWith('-') ? -std::numeric_limits<double>::infinity()
                                  : std::numeric_limits<double>::infinity();
}

// The decimal mark written: the locale's, unless it is one that no numeric field accepts
// (the Arabic mark, for one), in which case the point.
QString decimalMark(const QLocale &locale)
{
    const QString mark = locale.decimalPoint();
    return mark == QLatin1String(",") ? mark : QStringLiteral(".");
}

// A display pattern taken apart once, before the number is written.
struct Pattern {
    int intPlaces = 0;   // "#" and "0" before the decimal mark
    int minInt = 0;      // "0" before the decimal mark
    int minFrac = 0;     // "0" after the decimal mark
    int maxFrac = 0;     // "#" and "0" after the decimal mark
    bool grouping = false;
    bool scientific = false;
    QChar expLetter = u'e';
    bool hasSign = false;
};

Pattern parse(const QString &pattern)
{
    Pattern p;
    bool afterMark = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'\\') {
            ++i;
            continue;
        }
        if (p.scientific)
            continue;
        if (c == u'-' || c == u'+') {
            p.hasSign = true;
        } else if (c == u'.') {
            afterMark = true;
        } else if (c == u',') {
            if (!afterMark)
                p.grouping = true;
        } else if (c == u'#' || c == u'0') {
            if (afterMark) {
                ++p.maxFrac;
                if (c == u'0')
                    ++p.minFrac;
            } else {
                ++p.intPlaces;
                if (c == u'0')
                    ++p.minInt;
            }
        } else if (c == u'e' || c == u'E') {
            p.scientific = true;
            p.expLetter = c;
        }
    }
    return p;
}

QString group(const QString &digits, const QString &separator)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits.at(i);
    }
    return out;
}

// The unsigned number written by the pattern; isZero tells whether it shows only zeros.
QString writeNumber(double magnitude, const Pattern &p, const QLocale &locale, bool &isZero)
{
    QString mantissa;
    QString exponent;
    if (p.scientific) {
        int exp = 0;
        if (magnitude != 0.0) {
            exp = int(std::floor(std::log10(magnitude)));
            mantissa = QString::number(magnitude / std::pow(10.0, exp), 'f', p.maxFrac);
            if (mantissa.startsWith(QLatin1String("10"))) { // 9.9999 rounded up to 10
                ++exp;
                mantissa = QString::number(magnitude / std::pow(10.0, exp), 'f', p.maxFrac);
            }
        } else {
            mantissa = QString::number(0.0, 'f', p.maxFrac);
        }
        exponent = QString(p.expLetter) + (exp < 0 ? u'-' : u'+') + QString::number(std::abs(exp));
    } else {
        mantissa = QString::number(magnitude, 'f', p.maxFrac);
    }

    QString intPart = mantissa.section(u'.', 0, 0);
    QString frac = mantissa.section(u'.', 1, 1);
    isZero = std::none_of(mantissa.cbegin(), mantissa.cend(),
                          [](QChar c) { return c >= u'1' && c <= u'9'; });
    while (frac.size() > p.minFrac && frac.endsWith(u'0'))
        frac.chop(1);
    if (intPart == QLatin1String("0") && p.intPlaces == 0 && !frac.isEmpty())
        intPart.clear();
    while (intPart.size() < p.minInt)
        intPart.prepend(u'0');
    if (p.grouping)
        intPart = group(intPart, locale.groupSeparator());
    QString text = intPart;
    if (!frac.isEmpty())
        text += decimalMark(locale) + frac;
    return text + exponent;
}

} // namespace

double CDbl(const QString &text)
{
    const QString point = QLocale().decimalPoint();
    return toDouble(leadingNumber(text, [&](QChar c) {
        return c == u'.' || c == u',' || (point.size() == 1 && c == point.at(0));
    }));
}

double Val(const QString &text)
{
    return toDouble(leadingNumber(text, [](QChar c) { return c == u'.'; }));
}

QString Str(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 7);
}

QString Format(double value, const QString &pattern)
{
    const QLocale locale;
    if (pattern.isEmpty() || !std::isfinite(value)) {
        // Western digits and a mark that reads back, whatever the locale's own digits.
        QString shortest = QString::number(value, 'g', QLocale::FloatingPointShortest);
        return shortest.replace(u'.', decimalMark(locale));
    }

    const Pattern p = parse(pattern);
    bool isZero = false;
    const QString number = writeNumber(std::abs(value), p, locale, isZero);
    const bool negative = value < 0 && !isZero;

    QString out;
    bool numberWritten = false;
    bool inExponent = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'\\') {
            if (++i < pattern.size())
                out += pattern.at(i);
            continue;
        }
        if (inExponent && (c == u'+' || c == u'-' || c == u'#' || c == u'0'))
            continue; // the exponent is written with the number
        if (c == u'-') {
            if (negative)
                out += u'-';
        } else if (c == u'+') {
            out += negative ? u'-' : u'+';
        } else if (c == u'#' || c == u'0' || c == u'.' || c == u',' || c == u'e' || c == u'E') {
            if (c == u'e' || c == u'E')
                inExponent = true;
            if (!numberWritten) {
                if (negative && !p.hasSign)
                    out += u'-';
                out += number;
                numberWritten = true;
            }
        } else {
            out += c;
        }
    }
    return out;
}

qint32 ToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (value <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(value);
}

} // namespace NumberFormat
