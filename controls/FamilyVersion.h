#pragma once
// The version of the numeric entry controls as a family, and the self-check of a class of
// it: a class older than the family warns in a box. The application runs no such check:
// only the tests call it.
#include <QString>

namespace FamilyVersion {

// The family's current version, and the version every class of it carries today.
inline constexpr char kCurrent[] = "2.0.5";

// Shows "Warning !" and "<className> version: (<classVersion>) is not current version:
// (<current>)." in a note box when classVersion counts less than current.
void CheckVersion(const QString &className, const QString &classVersion,
                  const QString &current = QString::fromLatin1(kCurrent));

} // namespace FamilyVersion
