#include "controls/Utilites_100.h"

#include <QList>

namespace Utilites_100 {

QString GetOSSeparator()
{
    return QStringLiteral(":");
}

qint32 Inv(qint32 x)
{
    if (x < 64 || x > 192)
        return 255 - x;
    if (x < 128)
        return 192;
    return 64;
}

QColor InverseColor(const QColor &c)
{
    const QColor rgb = c.toRgb();
    return QColor(Inv(rgb.red()), Inv(rgb.green()), Inv(rgb.blue()));
}

QString FormatInteger(const QString &digits)
{
    // Work on code points so that a character outside the BMP counts once, as the user
    // sees it, and is never split by a blank.
    const QList<uint> chars = digits.toUcs4();
    const qsizetype length = chars.size();
    QList<uint> result;
    result.reserve(length + length / 3);
    for (qsizetype i = 0; i < length; ++i) {
        result.append(chars.at(i));
        // The 4th, 7th, 10th ... character from the right is followed by a blank.
        const qsizetype fromRight = length - i;
        if (fromRight % 3 == 1 && fromRight != 1)
            result.append(uint(' '));
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(result.constData()), result.size());
}

} // namespace Utilites_100
