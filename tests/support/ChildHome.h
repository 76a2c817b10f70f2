#pragma once
// A home folder of a child process's own, made empty for it and removed with it: the child
// finds its preferences and Desktop there, as at a first start; given a voice row, the
// preferences file keeps it, so that the start-up greets in that voice.
//
//     rounds.prepare = [&](int round, QProcess &child, QStringList &failures) {
//         if (!giveChildAHome(child, env, 0))
//             failures << QStringLiteral("round %1: no preferences file").arg(round);
//         child.setProgram(...);
//     };
#include "app/PreferencesFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>

// Sets the child's environment (env, with HOME and XDG_CONFIG_HOME in the new home); false
// when the preferences file with the voice row could not be written.
inline bool giveChildAHome(QProcess &child, QProcessEnvironment env, int savedVoiceRow = -1)
{
    auto *home = new QTemporaryDir;
    QObject::connect(&child, &QObject::destroyed, [home] { delete home; });
    env.insert(QStringLiteral("HOME"), home->path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home->filePath(QStringLiteral("config")));
    child.setProcessEnvironment(env);
    if (savedVoiceRow < 0)
        return home->isValid();
    const QString folder = home->filePath(QStringLiteral("config/Brunelvast"));
    QFile file(folder + QStringLiteral("/MacPrefsVelantoris.txt"));
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly))
        return false;
    PreferencesFile prefs;
    prefs.LangageIndex = savedVoiceRow;
    QTextStream out(&file);
    return prefs.Write(out);
}
