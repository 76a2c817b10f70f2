#pragma once
// The preferences file's content as a value: one item per line in a fixed order, some items
// after a label line that the reader skips without looking at it. Every version the
// application ever wrote is read here, and written the same way; a version lacks the items
// added after it, which then keep the values they had. The initialisers are the values of a
// first start.
//
// To add a value: a member with its first-start value, a new Version, and a line at the end
// of Write and of Read, both behind "Version > old version"; then copy it in App's
// ReadPreferences and WritePreferences (app/Preferences.cpp).
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QTextStream;

struct PreferencesFile {
    static constexpr qint32 CurrentVersion = 8;

    qint32 Version = CurrentVersion;
    double Longueur = 135.0;  // reference length of the screen calibration
    qint32 Unit = 0;
    qint32 Langage = 0;       // the interface language, or the system's when Automatic
    qint32 Orientation = 2;
    qint32 MWTop = 0;         // the main window's position
    qint32 MWLeft = 0;
    QStringList Recents;      // the recent files' absolute paths, in the list's order
    qint32 IndexDefaultRecent = -1; // from version 4
    bool CheckAtStart = false;
    bool Automatic = false;   // from version 3: the language follows the system
    qint32 TailleDuTexte = 72; // from version 5: the document's text size
    qint32 LangageIndex = -1; // from version 7: the chosen voice's row
    QString AudacityFolder;   // from version 8

    // Set by Read: the file promised more recent files than it holds.
    bool RecentsCut = false;

    // Reads a file of any version over the values held. Lines that are missing read as
    // empty; a number line without a number reads as 0.
    void Read(QTextStream &in);
    // Writes the items of Version; false when the stream failed.
    bool Write(QTextStream &out) const;
};
