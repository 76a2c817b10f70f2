#pragma once
// Hands a verified update to the user: the file moves into the Downloads folder under the
// first free name of the series "name.ext", "name (1).ext", "name (2).ext" ..., taken
// atomically so that nothing there is ever overwritten, and it is left readable and
// writable, never executable.
#include <QMutex>
#include <QString>

namespace SparkleFramework {

// A file name safe to create from the last piece of an address: no folders, no hidden
// name, no control characters; fallback when nothing usable is left.
QString safeFileName(const QString &urlFileName, const QString &fallback);

struct Landing {
    QString path;  // where the file now is, when error is empty
    QString error;
    bool cancelled = false;
};

// Lets the window stop a landing that runs on another thread. Until the file has its name,
// cancel() stops the landing, which then leaves nothing in the folder; once it has, cancel()
// takes the file away again, so that a cancelled update never stays behind.
class LandingControl
{
public:
    void cancel();
    bool isCancelled() const;
    // The landing's last step: true when path may stay; false when cancelled, and the
    // caller removes path.
    bool keep(const QString &path);

private:
    mutable QMutex m_mutex;
    bool m_cancelled = false;
    QString m_kept;
};

// Moves (or copies, then removes) source into folder as fileName or its first free variant.
// A cancelled landing ends with an error and cancelled set; source is then left in place.
Landing landInFolder(const QString &source, const QString &folder, const QString &fileName,
                     LandingControl *control = nullptr);

} // namespace SparkleFramework
