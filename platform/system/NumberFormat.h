#pragma once
// Conversions between numbers and text, as the framework's number functions give them:
// a locale-aware reader, a plain reader and writer, a writer with a display pattern, and
// the one Double-to-Int32 conversion used wherever a computed Double becomes a whole number.
#include <QString>
#include <QtGlobal>

namespace NumberFormat {

// Text to Double following the user's number format (QLocale()). Reads the longest
// leading part that forms a number: optional sign, digits, one decimal mark, optional
// exponent ("1e3", "2,5E-2"). The locale's decimal point, "." and "," all count as the
// decimal mark, so a number typed with either mark reads the same in every locale; the
// rest of the text is ignored. No number at the start (empty text, a lone sign or mark)
// reads as 0; a number too small for a Double ("1e-400") reads as 0, one too large as the
// infinity of its sign.
double CDbl(const QString &text);

// Text to Double, plain: the leading number of the text with "." as the only decimal
// mark, whatever the locale; leading blanks are skipped; no number reads as 0.
double Val(const QString &text);

// Double to text, plain: whole numbers as their numeral ("12", "-3"), others with up to
// seven significant digits and "." as the decimal mark ("0.1", "1.5e+20").
QString Str(double value);

// Double to text with a display pattern, in the user's number format, always in Western
// digits and with a decimal mark that CDbl and the numeric fields accept: the locale's when
// it is "." or ",", else "." (the Arabic mark, for one, is not offered to the user):
//   "#" a digit shown only when significant   "0" a digit always shown
//   "." the decimal mark                       "," digit grouping in the integer part
//   "-" a minus sign here for negative values  "+" the sign of every value here
//   "e" or "E" scientific notation             "\" the next character taken literally
// Any other character is copied. Without a sign character a negative value starts with
// a minus sign. A zero integer part is written "0" when the pattern has integer digits
// ("-###.0##" shows 0.5 as "0.5"), and the decimal mark is dropped when no decimal
// follows it. An empty pattern writes the shortest text that reads back as the value.
QString Format(double value, const QString &pattern);

// A computed Double as an Int32: truncated toward zero, held inside the Int32 range (a
// value beyond it gives the nearest end), and 0 for NaN.
qint32 ToInt32(double value);

} // namespace NumberFormat
