#pragma once
// The version numbers of the numeric entry controls, for the family's version check
// (controls/FamilyVersion.h), which only the tests run.
#include <QString>
#include <QtGlobal>

namespace NorvekGlobals {

// A version string major.minor.patch as one comparable number: major x 100 + minor x 10
// + patch, each field read as its leading number (0 when it has none), so "2.0.5" gives
// 205 and "2.0.5b" 205 too. A string without exactly three fields ("2.0", "2.0.5.1", "")
// is reported in a message box and gives 0.
qint32 GetNorvekVersion(const QString &version);

} // namespace NorvekGlobals
