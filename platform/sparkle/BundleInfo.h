#pragma once
// The bundle's information as the update framework reads it from the info file (INI) the
// build writes beside the executable:
//
//   [Bundle]  Name, Version (compared with the feed's versions), ShortVersion (shown)
//   [Update]  FeedURL, PublicEDKey (base64 of the 32 raw bytes of the Ed25519 public key)
//
// Two optional keys of [Update] exist for tests only and can only shorten the limits:
// StallTimeoutMs (no byte for that long ends a transfer) and TotalTimeoutMs (a whole appcast
// or release-notes transfer). The build writes neither.
#include <QByteArray>
#include <QString>
#include <QUrl>

namespace SparkleFramework {

struct BundleInfo {
    QString name;
    QString version;
    QString shortVersion;
    QUrl feedURL;
    QByteArray publicKey; // 32 raw bytes
    int stallTimeoutMs = DefaultStallTimeoutMs;
    int totalTimeoutMs = DefaultTotalTimeoutMs;
    QString error; // empty when the information is usable

    static constexpr int DefaultStallTimeoutMs = 20000;
    static constexpr int DefaultTotalTimeoutMs = 60000;

    static BundleInfo read(const QString &path);
};

} // namespace SparkleFramework
