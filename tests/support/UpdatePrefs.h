#pragma once
// A preferences file of a previous start, written before the Open sequence reads it: the
// defaults of a first start with the given choice of a check at start.
#include <QDir>
#include <QFile>
#include <QStandardPaths>

inline bool writePreferencesWithCheckAtStart(bool checkAtStart)
{
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath("Brunelvast");
    QDir().mkpath(folder);
    QFile f(QDir(folder).filePath("MacPrefsVelantoris.txt"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write("PrefsVersion\n8\nRef Length\n135.00000\nUnits\n0\nLangage\n0\nOrientation\n2\n"
            "Old MW position\n20\n0\nNbrRecents\n0\n-1\nCheckAtStart\n");
    f.write(checkAtStart ? "true\n" : "false\n");
    f.write("1\nTaille du Texte\n72\n-1\n");
    return true;
}
