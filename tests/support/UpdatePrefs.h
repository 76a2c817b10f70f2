#pragma once
// A preferences file of a previous start, written before the Open sequence reads it: the
// defaults of a first start with the given choice of a check at start, and the language
// of the system or a fixed one (0 English, 1 French, 2 German).
#include <QDir>
#include <QFile>
#include <QStandardPaths>

inline bool writePreferencesWithCheckAtStart(bool checkAtStart, int fixedLangage = -1)
{
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath("Brunelvast");
    QDir().mkpath(folder);
    QFile f(QDir(folder).filePath("MacPrefsVelantoris.txt"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write("PrefsVersion\n8\nRef Length\n135.00000\nUnits\n0\nLangage\n"
            + QByteArray::number(fixedLangage < 0 ? 0 : fixedLangage)
            + "\nOrientation\n2\nOld MW position\n20\n0\nNbrRecents\n0\n-1\nCheckAtStart\n");
    f.write(checkAtStart ? "true\n" : "false\n");
    f.write(fixedLangage < 0 ? "1\n" : "0\n");
    f.write("Taille du Texte\n72\n-1\n");
    return true;
}
