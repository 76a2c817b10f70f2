#pragma once
// Small stateless helpers that travel with the numeric entry controls: the separator of a
// recent file's key, a contrasting colour and the grouping of a number's digits.
#include <QColor>
#include <QString>
#include <QtGlobal>

namespace Utilites_100 {

// The separator between a folder name and a file name in a recent file's key: ":" on
// every platform, so keys stored on one system read the same on another.
QString GetOSSeparator();

// The contrasting value of one colour channel: dark and bright values are mirrored
// (255 - x below 64 and above 192), middle values jump to the opposite middle (192 or 64).
qint32 Inv(qint32 x);

// An opaque colour contrasting with the given one, channel by channel through Inv.
QColor InverseColor(const QColor &c);

// The same characters with one blank before every group of three counted from the right
// ("1234567" gives "1 234 567"). Every character counts: signs, decimal marks and blanks
// are not skipped, so callers pass an unsigned integer without grouping. Only the tests use it.
QString FormatInteger(const QString &digits);

} // namespace Utilites_100
