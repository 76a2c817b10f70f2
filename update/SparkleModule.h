#pragma once
// The update driver: loads the update framework at start-up, creates the application's one
// updater, checks for a newer version at start when the user wishes it and on the Help
// menu's command; and the update texts of the current language, the two preferences lines
// of the check at start, and the globals of the update windows.
#include "platform/files/FolderItem.h"

#include <QPointer>
#include <QString>
#include <QtGlobal>
#include <optional>

class QTextStream;
class TSUUpdater;

namespace SparkleModule {

extern bool CheckAtStart;      // a check at start-up is wanted
extern bool gSparkleOn;        // the framework is taken to be loaded
extern QPointer<TSUUpdater> Sparkle; // the one updater, owned by the application object

// Texts of the driver.
extern QString StrSparkleInitError;
extern QString StrNotWebConnected;

// State of the update description dialog and of the setup download window.
extern bool AfficheSiUpToDate;
extern QString SetupName;
extern QString UpdateExt;
extern QString StrLoadingUpdate;
extern std::optional<FolderItem> LoadedFile;

// Texts of those two windows.
extern QString StrVersionNumbers;
extern QString StrBadFormat;
extern QString StrOr;
extern QString StrDescriptionFile;
extern QString StrWasNotFound;
extern QString StrWebPatient;
extern QString StrTheSearch;
extern QString StrNotASuccess;
extern QString StrDownloadSuccess;
extern QString StrDownloadNoSuccess;

// Texts that are set with the others and that nothing shows.
extern QString StrUrlBase;
extern QString StrInstructionLinux;
extern QString StrHubuntuWarning;
extern QString StrYourApp;
extern QString StrUptoDate;
extern QString StrNewerVersion;
extern QString StrOf;
extern QString StrwWishUpdate;
extern QString StrErrorInCompression;
extern QString StrNotFound;
extern QString StrWarningDowload;
extern QString StrWarningForUpdate;
extern QString StrWinInstructions;

// Start-up: loads the framework from "Sparkle.framework" beside the executable, creates
// the updater, runs its self-check, starts a check when CheckAtStart, and shows the Help
// menu's update item when the framework loaded. Failures are said in a box; it always
// returns.
void InitSparkle();
// Before the windows are made: starts reading that framework into memory beside the GUI
// thread, so that InitSparkle finds it there. Says nothing; InitSparkle still decides.
void PreloadSparkle();
// One check: none without a network connection (a box says so); the user-visible check
// when interactive, else the silent one; without the framework, a box says it is missing.
void CheckUpdate(bool interactive);
// The Help menu's update command.
void VerifieMiseAJour();

// Writes "CheckAtStart" and then "true" or "false".
void WriteCheckStartPrefs(QTextStream *out);
// Reads two lines: the first is ignored, the second sets CheckAtStart when it is "true".
void ReadCheckStartPrefs(QTextStream *in);

// Sets the update texts, the update item's and the check box's captions and the update
// windows' titles and captions for DivivBasic::Langage (0, 1, 2; any other value sets
// nothing). The first run creates the three update windows, hidden.
void SetLangageSparkle();

// The same two lines for a given value, as the preferences file's owner writes and reads them.
void WriteCheckStartLines(QTextStream &out, bool checkAtStart);
bool ReadCheckStartLines(QTextStream &in);

} // namespace SparkleModule
