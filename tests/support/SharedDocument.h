#pragma once
// A document of another user's (nobody:nogroup, 0640) in a folder of their group's
// (root:nogroup, setgid, group-writable) below a base folder, with a second hard link
// beside it, or in a folder that refuses new files (0755), with or without one: the
// documents a save writes over themselves. Root only, as the tests that make it.
#include "support/SaveProbeRun.h"

namespace SaveProbeRun {

struct SharedDocument {
    QString folder;
    QString path;
    QString link; // empty in a read-only folder
    QByteArray text;

    // false when a step failed (the test's log says which).
    bool make(const QString &base, const QByteArray &old, bool readOnlyFolder,
              const QString &name = QStringLiteral("doc.txt"), bool linked = true)
    {
        folder = base + QStringLiteral("/shared");
        path = folder + u'/' + name;
        text = old;
        link = linked ? folder + QStringLiteral("/link-") + name : QString();
        if (!QDir().mkpath(folder) || !writeFile(path, old)
            || !run(QStringLiteral("chown"), {QStringLiteral("nobody:nogroup"), path})
            || !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup)
            || !run(QStringLiteral("chown"), {QStringLiteral("root:nogroup"), folder}))
            return false;
        if (!link.isEmpty() && ::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()) != 0)
            return false;
        return run(QStringLiteral("chmod"), {readOnlyFolder ? QStringLiteral("0755") : QStringLiteral("2775"), folder});
    }
};

// A state folder for the saver (XDG_STATE_HOME) in folder: nobody's when they save.
inline QString stateFolderFor(const QString &folder, const QString &user)
{
    const QString state = folder + QStringLiteral("/state");
    if (!QDir().mkpath(state))
        return QString();
    if (!user.isEmpty() && !run(QStringLiteral("chown"), {user + QStringLiteral(":nogroup"), state}))
        return QString();
    return state;
}

// Where copies of a file in folder go under that state folder.
inline QString homeCopiesFolder(const QString &state, const QString &folder)
{
    return state + QStringLiteral("/velantoris/backups") + folder;
}

} // namespace SaveProbeRun
