#pragma once
// The version of the numeric entry controls as a family, and the self-check each of its
// classes carries: a class older than the family warns in a box.
#include <QString>

namespace FamilyVersion {

// The family's current version, and the version every class of it carries today.
inline constexpr char kCurrent[] = "2.0.5";

// Shows "Warning !" and "<className> version: (<classVersion>) is not current version:
// (<current>)." in a note box when classVersion counts less than current.
void CheckVersion(const QString &className, const QString &classVersion,
                  const QString &current = QString::fromLatin1(kCurrent));

} // namespace FamilyVersion
