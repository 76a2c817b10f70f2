/*
 * Reads the bundle's INI info file into a BundleInfo. A missing or unreadable file returns at once
 * with only error set. Otherwise every field is read, then version, feed address and key are
 * checked in that order, and only the first failure is reported. publicKey is filled only when all
 * three checks pass.
 */
#include "BundleInfo.h"

#include <QFileInfo>
#include <QSettings>

namespace SparkleFramework {

namespace {

// A test value shortens a limit; anything else leaves the default.
int shortened(const QSettings &info, const char *key, int defaultValue)
{
    bool ok = false;
    const int value = info.value(QLatin1String(key)).toInt(&ok);
    // With default 20000, a value of 5000 gives 5000; 0, a negative number, 30000 or a non-number
    // leave 20000.
    return ok && value > 0 && value < defaultValue ? value : defaultValue;
}

} // namespace

BundleInfo BundleInfo::read(const QString &path)
{
    BundleInfo bundle;
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile() || !file.isReadable()) {
        bundle.error = QStringLiteral("The application's update information (%1) is missing.")
                           .arg(path);
        return bundle;
    }
    const QSettings info(path, QSettings::IniFormat);
    if (info.status() != QSettings::NoError) {
        bundle.error = QStringLiteral("The application's update information (%1) cannot be read.")
                           .arg(path);
        return bundle;
    }
    bundle.name = info.value(QStringLiteral("Bundle/Name")).toString().trimmed();
    bundle.version = info.value(QStringLiteral("Bundle/Version")).toString().trimmed();
    bundle.shortVersion = info.value(QStringLiteral("Bundle/ShortVersion")).toString().trimmed();
    // StrictMode makes a malformed address invalid instead of leniently repaired. A relative
    // address is refused by the check below.
    bundle.feedURL = QUrl(info.value(QStringLiteral("Update/FeedURL")).toString().trimmed(),
                          QUrl::StrictMode);
    // Any character outside base64 makes the result false. A failed decode and a key of the wrong
    // length end in the same error.
    const auto key = QByteArray::fromBase64Encoding(
        info.value(QStringLiteral("Update/PublicEDKey")).toString().trimmed().toLatin1(),
        QByteArray::AbortOnBase64DecodingErrors);
    bundle.stallTimeoutMs = shortened(info, "Update/StallTimeoutMs", DefaultStallTimeoutMs);
    bundle.totalTimeoutMs = shortened(info, "Update/TotalTimeoutMs", DefaultTotalTimeoutMs);

    if (bundle.name.isEmpty())
        bundle.name = QStringLiteral("the application");
    // The shown version falls back to the compared one.
    if (bundle.shortVersion.isEmpty())
        bundle.shortVersion = bundle.version;

    if (bundle.version.isEmpty())
        bundle.error = QStringLiteral("The application's update information gives no version.");
    else if (!bundle.feedURL.isValid() || bundle.feedURL.isRelative())
        bundle.error = QStringLiteral("The application's update information gives no valid feed address.");
    else if (!key || key.decoded.size() != 32)
        bundle.error = QStringLiteral("The application's update key is not a valid Ed25519 public key.");
    else
        bundle.publicKey = key.decoded;
    return bundle;
}

} // namespace SparkleFramework
