/*
 * Drives the update framework: PreloadSparkle and InitSparkle load it from beside the executable
 * and create one TSUUpdater, parented to the application object and held in Sparkle; CheckUpdate
 * and VerifieMiseAJour start checks through it, and the preferences helpers write and read the two
 * CheckAtStart lines. Later calls use gSparkleOn and Sparkle together to tell whether the
 * framework can be used. An NSExceptionMBS thrown inside these calls is shown in a message box
 * instead of escaping.
 */
#include "update/SparkleModule.h"

#include "app/App.h"
#include "app/MainMenuBar.h"
#include "localisation/LanguageTexts.h"
#include "localisation/TextTable.h"
#include "platform/network/NetworkInterfaces.h"
#include "platform/seams/MessageBoxSeam.h"
#include "platform/system/Exceptions.h"
#include "platform/system/NSExceptionMBS.h"
#include "platform/updater/SUUpdaterMBS.h"
#include "update/TSUUpdater.h"

#include <QAction>
#include <QTextStream>

namespace SparkleModule {

bool CheckAtStart = false;
bool gSparkleOn = false;
QPointer<TSUUpdater> Sparkle;
QString StrSparkleInitError;
QString StrNotWebConnected;

bool AfficheSiUpToDate = false;
QString SetupName;
QString UpdateExt;
QString StrLoadingUpdate;
std::optional<FolderItem> LoadedFile;

QString StrVersionNumbers;
QString StrBadFormat;
QString StrOr;
QString StrDescriptionFile;
QString StrWasNotFound;
QString StrWebPatient;
QString StrTheSearch;
QString StrNotASuccess;
QString StrDownloadSuccess;
QString StrDownloadNoSuccess;

QString StrUrlBase;
QString StrInstructionLinux;
QString StrHubuntuWarning;
QString StrYourApp;
QString StrUptoDate;
QString StrNewerVersion;
QString StrOf;
QString StrwWishUpdate;
QString StrErrorInCompression;
QString StrNotFound;
QString StrWarningDowload;
QString StrWarningForUpdate;
QString StrWinInstructions;

void PreloadSparkle()
{
    const FolderItem folder = SUUpdaterMBS::ExecutableFolder();
    if (!folder.path().isEmpty())
        SUUpdaterMBS::PreloadFramework(folder.child(QStringLiteral("Sparkle.framework")));
}

void InitSparkle()
{
    try {
        // Set first and cleared on each failure path; an exception from a later step leaves it
        // true.
        gSparkleOn = true;
        const FolderItem folder = SUUpdaterMBS::ExecutableFolder();
        if (folder.path().isEmpty()) {
            gSparkleOn = false;
            MessageBoxSeam::MsgBox(QStringLiteral("Nil folder item"));
            return;
        }
        const FolderItem framework = folder.child(QStringLiteral("Sparkle.framework"));
        if (!SUUpdaterMBS::LoadFramework(framework)) {
            MessageBoxSeam::MsgBox(StrSparkleInitError);
            gSparkleOn = false;
            return;
        }
        auto *updater = new TSUUpdater;
        // The application object owns it and releases it as it goes.
        updater->setParent(::App());
        // A QPointer becomes null if the application object deletes the updater, and CheckUpdate
        // tests for that.
        Sparkle = updater;
        Sparkle->CheckVersion();
        if (CheckAtStart)
            Sparkle->checkForUpdates();
        // Reached only after a successful load, so the item is shown here; the failure paths
        // return before it and leave its visibility as it was.
        notNil(::MenuCheckUpdate(), "MenuCheckUpdate")->setVisible(gSparkleOn);
    } catch (const NSExceptionMBS &e) {
        MessageBoxSeam::MsgBox(e.Message);
    }
}

void CheckUpdate(bool interactive)
{
    try {
        if (!NetworkInterfaces::isConnected()) {
            MessageBoxSeam::MsgBox(StrNotWebConnected);
            return;
        }
        // An exception may have ended the start-up after the framework was taken to be
        // loaded and before the updater existed: that is a framework that did not load.
        if (gSparkleOn && Sparkle) {
            if (interactive)
                Sparkle->checkForUpdates();
            else
                Sparkle->checkForUpdateInformation();
            return;
        }
        // Reached when the framework is off or the updater is gone: the application is asked for
        // its network interface before the box says the framework is missing.
        notNil(::App(), "App")->GetNetworkInterface();
        MessageBoxSeam::MsgBox(StrSparkleInitError);
    } catch (const NSExceptionMBS &e) {
        MessageBoxSeam::MsgBox(e.Message);
    }
}

void VerifieMiseAJour()
{
    try {
        CheckUpdate(true);
    } catch (const NSExceptionMBS &e) {
        MessageBoxSeam::MsgBox(e.Message);
    }
}

void WriteCheckStartLines(QTextStream &out, bool checkAtStart)
{
    // Gives two lines, "CheckAtStart" and then "true" or "false"; ReadCheckStartLines reads back
    // exactly this pair.
    out << "CheckAtStart\n" << (checkAtStart ? "true" : "false") << '\n';
}

bool ReadCheckStartLines(QTextStream &in)
{
    // The label line is skipped without being checked; any second line other than exactly "true",
    // such as "True" or the empty line at the end of the stream, reads as false.
    in.readLine();
    return in.readLine() == QLatin1String("true");
}

void SetLangageSparkle()
{
    TextTable::ApplyTexts(LanguageTexts::Update);
}

void WriteCheckStartPrefs(QTextStream *out)
{
    WriteCheckStartLines(*notNil(out, "no output stream"), CheckAtStart);
}

void ReadCheckStartPrefs(QTextStream *in)
{
    CheckAtStart = ReadCheckStartLines(*notNil(in, "no input stream"));
}

} // namespace SparkleModule
