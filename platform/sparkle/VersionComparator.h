#pragma once
// Version strings compared the way appcasts expect: piece by piece, numbers as numbers
// (1.9 < 1.10), and a version followed by letters is a pre-release of the same version
// without them (1.0b1 < 1.0), while one followed by more numbers is newer (1.0 < 1.0.1).
#include <QString>

namespace SparkleFramework {

// Negative when a is older than b, 0 when they are the same version, positive when newer.
int compareVersions(const QString &a, const QString &b);

} // namespace SparkleFramework
