// The update texts of the three languages, and the captions and titles they set, in the
// order they are applied.
#include "update/SparkleModule.h"

#include "app/MainMenuBar.h"
#include "localisation/DivivBasic.h"
#include "platform/Exceptions.h"
#include "update/UpdateDlg.h"
#include "update/WEventLog.h"
#include "update/WLoadUpdate.h"

#include <QAction>
#include <QPushButton>

namespace SparkleModule {
namespace {

// One text of the three languages and where it goes. A window or control is found through
// its accessor at the moment its text is set, so the first run creates the window there.
struct TextRow {
    // Puts the chosen text where it belongs; each row's lambda captures nothing, so it converts to
    // this plain function pointer, and that conversion is what lets the table be a constant array.
    void (*apply)(const QString &text);
    // UTF-8 bytes of the English text; SetLangageSparkle decodes every column with
    // QString::fromUtf8.
    const char *english;
    // The French column; its accented letters are read as UTF-8, so they survive only while the
    // source keeps that encoding.
    const char *french;
    // The German column, read the same way as the other two.
    const char *german;
};

// Replaces a namespace global such as StrOr; nothing is shown at that moment, and the global only
// matters once a window or box later uses it.
#define GLOBAL(name) [](const QString &t) { name = t; }
// "%1" stands for the setup's file name as it is at the moment of the run.
#define WITH_SETUP_NAME(name) [](const QString &t) { name = QString(t).arg(SetupName); }
// Sets the title of the window returned by the global accessor ::window(); notNil receives the
// accessor's name as text, "WLoadUpdate" for TITLE(WLoadUpdate).
#define TITLE(window) [](const QString &t) { notNil(::window(), #window)->setWindowTitle(t); }
// Two checked lookups: the window through its accessor, then the control through the window's
// accessor; the control check's name is joined at compile time from adjacent literals,
// "WLoadUpdate.PBGo" for CAPTION(WLoadUpdate, PBGo).
#define CAPTION(window, control) \
    [](const QString &t) { notNil(notNil(::window(), #window)->control(), #window "." #control)->setText(t); }
// For menu items such as MenuCheckUpdate, whose accessor returns the item itself rather than a
// window, so only one lookup is checked.
#define MENU_TEXT(item) [](const QString &t) { notNil(::item(), #item)->setText(t); }

// "\n" is the end of a line.
const TextRow UpdateTexts[] = {
    {GLOBAL(StrInstructionLinux),
     "Unzip @ \nand follow the intructions in file Installation",
     "Décompressez le fichier @\n et suivez les intructions du fichier Installation",
     "Unzip @\nUnd folgen Sie den Anweisungen in Datei Installation"},
    {CAPTION(WLoadUpdate, PBGo),
     "Download the update",
     "Télécharger la mise à jour",
     "Laden Sie das Update"},
    {CAPTION(WLoadUpdate, PBUpdate),
     "Do update",
     "Faire la mise à jour",
     "Zur Aktualisierung"},
    {TITLE(WLoadUpdate),
     "Downloading",
     "Téléchargement",
     "Herunterladen"},
    {GLOBAL(StrHubuntuWarning),
     "This program update ask for libwebkitgtk version 1.\nUbuntu 12 only includes WebKit v3 and does not provide any backward compatible versions. On Ubuntu 12, you need to install WebKit version 1:\n     sudo apt-get install libwebkitgtk-1.0.0",
     "Le programme de mise à jour demande libwebkitgtk version 1.\nLes versions >= 12 d'Ubuntu ne disposent plus de cette librairie. Sur Ubuntu 12, vous devez installer WebKit version 1.\n     Tapez dans terminal:\n\n     sudo apt-get install libwebkitgtk-1.0.0",
     "Dieses Programm Update für libwebkitgtk Version 1 zu fragen.\nUbuntu 12 enthält nur WebKit v3 und stellt keine abwärtskompatibel Versionen. Auf Ubuntu 12, müssen Sie WebKit-Version 1 zu installieren:\n     sudo apt-get install libwebkitgtk-1.0.0"},
    {GLOBAL(StrSparkleInitError),
     "Failed to initialize Sparkle",
     "Echec à l'initialisation de Sparkle",
     "Fehler bei der Initialisierung von Sparkle"},
    {MENU_TEXT(MenuCheckUpdate),
     "Check for update",
     "Vérifier les mises à jour",
     "Nach Updates suchen"},
    {GLOBAL(StrYourApp),
     "Your application ",
     "Votre application ",
     "Ihre Anwendung "},
    {GLOBAL(StrUptoDate),
     " is uptodate.",
     " est à jour.",
     " aktuell ist."},
    {GLOBAL(StrNewerVersion),
     "There is a newer version (",
     "Il existe une version plus récente (",
     "Es gibt eine neuere Version ("},
    {GLOBAL(StrOf),
     ") of ",
     ") de ",
     ") von"},
    {GLOBAL(StrwWishUpdate),
     " Do you wish to obtain the update ?",
     " Voulez-vous obtenir la mise à jour ?",
     " Möchten Sie das Update zu erhalten?"},
    {GLOBAL(StrNotWebConnected),
     "You are not connected to a network.\nYou cannot check for update...",
     "Vous n'êtes pas connectés à un réseau.\nVous ne pouvez vérifier les mises à jour...",
     "Sie sind nicht mit einem Netzwerk verbunden sind.\nSie können nicht nach Updates suchen..."},
    {TITLE(UpdateDlg),
     "Checking update",
     "Vérification des mises à jour",
     "Update-Prüfung aus"},
    {CAPTION(UpdateDlg, PBOk),
     "Ok",
     "Ok",
     "Ok"},
    {CAPTION(UpdateDlg, PBYes),
     "Yes",
     "Oui",
     "Ja"},
    {CAPTION(UpdateDlg, PBNo),
     "No",
     "Non",
     "Nein"},
    {CAPTION(UpdateDlg, PBAbort),
     "Abort",
     "Abandonner",
     "Aufgeben"},
    {GLOBAL(StrVersionNumbers),
     "Warging ! The version numbers",
     "Attention ! Les numéros de version",
     "Achtung! Die Versionsnummern"},
    {GLOBAL(StrBadFormat),
     " are not well formatted",
     " ne sont pas correctement formatés",
     " nicht korrekt formatiert"},
    {GLOBAL(StrOr),
     " or ",
     " ou ",
     " oder "},
    {GLOBAL(StrErrorInCompression),
     "The compression of the application has failed.",
     "Échec de la compression de l'application.",
     "Fehler bei der Komprimierung der Anwendung."},
    {TITLE(WEventLog),
     "Events Log",
     "Registre des événements",
     "Bericht der Ereignisse"},
    {GLOBAL(StrWebPatient),
     "Please wait, searching for updates on the web...",
     "Patientez SVP, recherche des mises à jour sur le web...",
     "Bitte warten, Suche nach Updates im Internet..."},
    {GLOBAL(StrNotFound),
     "Not Found.",
     "est introuvable",
     "nicht gefunden"},
    {WITH_SETUP_NAME(StrWarningDowload),
     "VelantorisGo download%1.\nBefore execute %1 exit Velantoris. ",
     "VelantorisVa télécharger %1.\nAvant d'éxécuter %1 quittez Velantoris.",
     "Go Velantoriszum Download %1.\nVor der Durchführung von %1 verlassen Velantoris."},
    {GLOBAL(StrWarningForUpdate),
     "If the web link you seem blocked, during the audit of updates, click the menu Velantoris",
     "Si la liaison web vous parait bloquée, durant la vérification des mises à jour, cliquez sur le menu Velantoris",
     "Wenn die Web-Link scheinen stecken, bei der Überprüfung von Updates, klicken Sie auf das Menü Velantoris"},
    {GLOBAL(StrTheSearch),
     "Research at:",
     "La recherche à l'adresse:",
     "Die Forschung an:"},
    {GLOBAL(StrNotASuccess),
     "is unsuccessful. Do you want to continue ?",
     "est infructueuse. Voulez-vous continuer ?",
     "fehlgeschlagen ist. Wollen Sie fortfahren ?"},
    {GLOBAL(StrDescriptionFile),
     "The description file:",
     "Le fichier de description:",
     "Die Beschreibungsdatei:"},
    {GLOBAL(StrWasNotFound),
     " was not found.",
     " n'a pas été trouvé.",
     " wurde nicht gefunden."},
    {GLOBAL(StrDownloadNoSuccess),
     "Warning ! Download is not successfull",
     "Attention ! Le téléchargement n'est pas réussi",
     "Achtung! Der Download ist nicht erfolgreich"},
    {GLOBAL(StrDownloadSuccess),
     "Download is successfull",
     "Le téléchargement est réussi",
     "Der Download ist erfolgreich"},
    {GLOBAL(StrWinInstructions),
     "The file @ has been downloaded to your desktop. It will be launched a first time by #.\nUse this first launch to uninstall previous versions. Run a second time this file to install the new version",
     "Le fichier @ a été téléchargé sur votre bureau. Il va être lancé une première fois par #.\nUtilisez ce premier lancement pour désinstaller la version précedente. Lancer une deuxième fois ce fichier pour installer la nouvelle version.",
     "Die Datei hat @ auf Ihren Desktop heruntergeladen. Es wird ein erstes Mal von #Y. gestartet werden\nMit diesem ersten Start zu früheren Versionen zu deinstallieren. Führen Sie ein zweites Mal diese Datei, um die neue Version installieren"},
};

#undef GLOBAL
#undef WITH_SETUP_NAME
#undef TITLE
#undef CAPTION
#undef MENU_TEXT

} // namespace

// Walks the table from top to bottom and applies each row's text for the current language; the
// rows that reach a window through its accessor create it on first use, so WLoadUpdate comes
// first, then UpdateDlg, then WEventLog.
void SetLangageSparkle()
{
    // Read once, so every row of a run uses the same language even if an apply step changes
    // DivivBasic::Langage.
    const qint32 langage = DivivBasic::Langage;
    // A value such as 3 or -1 leaves every text, title and caption as it was, and the globals keep
    // their earlier or empty values.
    if (langage < 0 || langage > 2)
        return;
    // The CAPTION rows of WLoadUpdate come before its TITLE row, so the first caption row makes
    // the window and the title row finds it already there.
    for (const TextRow &row : UpdateTexts) {
        // ForLangage receives all three columns; dereferencing its result gives the chosen
        // column's text, such as "Non" or "Nein" for the PBNo row.
        const char *text = *DivivBasic::ForLangage(langage, row.english, row.french, row.german);
        // Decoding as UTF-8 keeps "Télécharger" whole; WITH_SETUP_NAME rows fill %1 from SetupName
        // as it is now, so a later run after SetupName changes also renews StrWarningDowload.
        row.apply(QString::fromUtf8(text));
    }
}

} // namespace SparkleModule
