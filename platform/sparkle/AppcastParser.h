#pragma once
// Reads an RSS appcast and picks the update it offers.
//
// The document is refused whole when it is not well-formed, declares a document type (no
// DTD, hence no entity of its own, is ever read), is not an RSS document, or lists more
// than MaxItems items. Within an item, the version, short version and signature may stand
// as attributes of the enclosure or as elements of the item.
#include "platform/sparkle/UpdaterPlugin.h"

#include <QByteArray>
#include <QString>

namespace SparkleFramework {

struct AppcastResult {
    UpdaterPlugin::Appcast appcast;
    QString error; // empty when the appcast was read
};

constexpr int MaxItems = 300;

AppcastResult parseAppcast(const QByteArray &document);

// The index of the newest item that has a version and an enclosure, is newer than
// bundleVersion, and whose minimum system version (when it has one) is at most
// systemVersion; -1 when there is none.
qsizetype bestUpdate(const UpdaterPlugin::Appcast &appcast, const QString &bundleVersion,
                     const QString &systemVersion);

// The version that minimum system versions are compared with: the running kernel's
// (an appcast for Linux has no other version that every distribution shares).
QString systemVersion();

} // namespace SparkleFramework
