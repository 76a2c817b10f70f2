/*
 * Warns in a note box when a class's version number is lower than the family's current one.
 */
#include "controls/FamilyVersion.h"

#include "controls/NorvekGlobals.h"
#include "platform/seams/MessageBoxSeam.h"

namespace FamilyVersion {

void CheckVersion(const QString &className, const QString &classVersion, const QString &current)
{
    // A malformed string has already shown its own box and counts as 0 here.
    const qint32 mine = NorvekGlobals::GetNorvekVersion(classVersion);
    const qint32 latest = NorvekGlobals::GetNorvekVersion(current);
    // An equal or newer class version shows nothing.
    if (mine < latest)
        MessageBoxSeam::MsgBox(QStringLiteral("Warning !\n") + className + QStringLiteral(" version: (")
                                   + classVersion + QStringLiteral(") is not current version: (")
                                   + current + QStringLiteral(")."),
                               MessageBoxSeam::IconNote, QString());
}

} // namespace FamilyVersion
