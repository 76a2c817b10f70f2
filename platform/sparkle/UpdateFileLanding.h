#pragma once
// Hands a verified update to the user: the file moves into the Downloads folder under the
// first free name of the series "name.ext", "name (1).ext", "name (2).ext" ..., taken
// atomically so that nothing there is ever overwritten, and it is left readable and
// writable, never executable.
#include <QString>

namespace SparkleFramework {

// A file name safe to create from the last piece of an address: no folders, no hidden
// name, no control characters; fallback when nothing usable is left.
QString safeFileName(const QString &urlFileName, const QString &fallback);

struct Landing {
    QString path;  // where the file now is, when error is empty
    QString error;
};

// Moves (or copies, then removes) source into folder as fileName or its first free variant.
Landing landInFolder(const QString &source, const QString &folder, const QString &fileName);

} // namespace SparkleFramework
