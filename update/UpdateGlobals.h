#pragma once
// Version texts of the form a.b.c as one comparable number, and the self-check that the
// update components run against their support module's version.
#include <QString>
#include <QtGlobal>

namespace UpdateGlobals {

// a × 100 + b × 10 + c, each field read as a number (a field that is no number counts 0).
// A text without exactly three "."-separated fields is reported in a box and counts 0.
qint32 GetUpdateVersion(const QString &version);

// Warns in a box when the component's own version is lower than the current one. The
// message starts with the component's name: "<component> version: (".
void CheckComponentVersion(const QString &component, const QString &ownVersion, const QString &currentVersion);

} // namespace UpdateGlobals
