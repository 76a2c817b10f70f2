/*
 * Turns version texts into comparable numbers and warns when a component is older than expected.
 * GetUpdateVersion reads each field and weights them, and CheckComponentVersion compares two such
 * numbers.
 */
#include "update/UpdateGlobals.h"

#include "platform/seams/MessageBoxSeam.h"
#include "platform/system/NumberFormat.h"

#include <QStringList>

namespace UpdateGlobals {

qint32 GetUpdateVersion(const QString &version)
{
    const QStringList fields = version.split(QLatin1Char('.'));
    if (fields.size() != 3) {
        MessageBoxSeam::MsgBox(QStringLiteral("This version string: ") + version
                                   + QStringLiteral(" is not correctly formated"),
                               MessageBoxSeam::IconNote, QString());
        return 0;
    }
    const double a = NumberFormat::Val(fields.at(0));
    const double b = NumberFormat::Val(fields.at(1));
    const double c = NumberFormat::Val(fields.at(2));
    // "2.1.3" gives 2 × 100 + 1 × 10 + 3 = 213 and "2.0.9" gives 209.
    return NumberFormat::ToInt32((a * 100.0 + b * 10.0) + c);
}

void CheckComponentVersion(const QString &component, const QString &ownVersion, const QString &currentVersion)
{
    // A malformed text counts as 0 on its side, so a bad own version warns whenever the current
    // one is valid and above zero.
    if (GetUpdateVersion(ownVersion) < GetUpdateVersion(currentVersion)) {
        MessageBoxSeam::MsgBox(QStringLiteral("Warning !\n") + component + QStringLiteral(" version: (") + ownVersion
                                   + QStringLiteral(") is not current version: (") + currentVersion
                                   + QStringLiteral(")."),
                               MessageBoxSeam::IconNote, QString());
    }
}

} // namespace UpdateGlobals
