/*
 * Turns a major.minor.patch string into one number for the family's version check.
 */
#include "controls/NorvekGlobals.h"

#include "platform/seams/MessageBoxSeam.h"
#include "platform/system/NumberFormat.h"

#include <QStringList>

namespace NorvekGlobals {

qint32 GetNorvekVersion(const QString &version)
{
    const QStringList fields = version.split(u'.'); // empty fields count
    if (fields.size() != 3) {
        MessageBoxSeam::MsgBox(QStringLiteral("This version string: ") + version
                                   + QStringLiteral(" is not correctly formated"),
                               MessageBoxSeam::IconNote, QString());
        return 0;
    }
    // The weights overlap: "1.10.0" gives 100+100+0 = 200, the same as "2.0.0".
    const double number = NumberFormat::Val(fields.at(0)) * 100.0
                          + NumberFormat::Val(fields.at(1)) * 10.0 + NumberFormat::Val(fields.at(2));
    return NumberFormat::ToInt32(number);
}

} // namespace NorvekGlobals
