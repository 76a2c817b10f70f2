#include "localisation/DivivBasic.h"

#include "localisation/ModMenuRecents20140124.h"

#include "app/DivivMabo.h"
#include "app/MainMenuBar.h"
#include "platform/Exceptions.h"
#include "update/SparkleModule.h"

#include <QAction>

namespace DivivBasic {

qint32 Langage = 0;

QString AboutDlgTitle;
QString PrefsDlgTitle;
QString STLangageText;
QString AutomaticLangage;
QString EnglishLangage;
QString FrenchLangage;
QString GermanLangage;
QString STVersionText;
QString STLocalIPText;
QString STUpdateText;
QString STOrientationText;
QString CBOrientationPortrait;
QString CBOrientationLandscape;
QString AboutStr;
QString StrDestDoesNotExistError;
QString StrFileNotFound;
QString StrAccessDenied;
QString StrNotEnoughMemory;
QString StrFileInUse;
QString StrInvalidName;
QString Warning;
QString ReadFileError;
QString UnKnownError;
QString StrOk;
QString StrCancel;
QString LastWarningBeforeLiving;
QString StrWelcome;
QString StrToStart;
QString StrSave;
QString StrNoSave;
QString StrNoSaveWarning;
QString StrNoHelp;
QString StrIOError;
QString StrVeryBadError;

QString GBScalingCaption;
QString STAskLenghtText;
QString MMUnits;
QString InchesUnits;
QString InMMUnits;
QString InInchesUnits;
QString UnableToOpenFile;
QString LookFileOnTheWeb;
QString WriteFileError;
QString StrYes;
QString StrNo;
QString StrAbort;
QString StrRetry;
QString StrIgnore;
QString StrEditNumMax;
QString StrEditNumMin;
QString ToolsTitle;
QString StrFonte;

QString STCopyrightText;
QString KetvoSiteURL;
QString KetvoSiteMail;
QString WebFolder;
QString HelpFileName;
QString URLHelpFileName;

qint32 OKPressed = 0;
qint32 CancelPressed = 0;
qint32 AbortPressed = 0;
qint32 RetryPressed = 0;
qint32 IgnorePressed = 0;
qint32 YesPressed = 0;
qint32 NoPressed = 0;

qint32 PBHeight = 0;
qint32 ProgBarHeight = 0;

bool PaperScaling = false;
qint32 MWTop = 0;
qint32 MWLeft = 0;
qint32 MWWidth = 0;
qint32 MWHeight = 0;

namespace {

const char *const ProductName = "Velantoris";
const char *const AuthorName = "Tobrel Brunelvast";

// The maker's site and mail address on two hosting services and on its own domain; the
// own domain is the one in force.
struct Site {
    const char *root; // no trailing slash
    const char *mail;
};
const Site Sites[] = {
    {"https://brunelvast.freehost.example", "brunelvast@freehost.example"},
    {"https://brunelvast.webspace.example", "brunelvast@webspace.example"},
    {"https://www.brunelvast.example", "tobrel@brunelvast.example"},
};
const int SiteInForce = 2;

// One language's texts, in the order the language block sets them.
struct LanguageTexts {
    const char *FichierMenu, *FilePrtOptions, *EditMenu, *EditUndo, *EditCut, *EditCopy,
        *EditPaste, *EditEffacer, *EditSelectAll, *AideMenu;
    const char *AboutDlgTitle;
    const char *MenuTools, *AidePreferences, *AideHelp, *MenuShowHideTools;
    const char *PrefsDlgTitle, *GBScalingCaption, *STAskLenghtText, *MMUnits, *InchesUnits,
        *InMMUnits, *InInchesUnits, *FrenchLangage, *GermanLangage, *EnglishLangage,
        *AutomaticLangage, *STLangageText, *STVersionText, *STLocalIPText, *STUpdateText,
        *STOrientationText, *CBOrientationPortrait, *CBOrientationLandscape;
    const char *HelpFile;
    const char *UnableToOpenFile, *LookFileOnTheWeb, *AboutStr;
    const char *StrDestDoesNotExistError, *StrFileNotFound, *StrAccessDenied,
        *StrNotEnoughMemory, *StrFileInUse, *StrInvalidName, *Warning, *ReadFileError,
        *WriteFileError, *UnKnownError, *StrOk, *StrCancel, *StrYes, *StrNo, *StrAbort,
        *StrRetry, *StrIgnore, *LastWarningBeforeLiving, *StrEditNumMax, *StrEditNumMin,
        *StrWelcome, *StrToStart, *ToolsTitle;
    const char *StrSave, *StrNoSave, *StrNoSaveWarning, *StrFonte, *StrNoHelp, *StrIOError,
        *StrVeryBadError;
};

// The lines of AboutStr are joined with "\n", the platform's end of line.
const LanguageTexts English = {
    .FichierMenu = "File",
    .FilePrtOptions = "Printer options...",
    .EditMenu = "Edit",
    .EditUndo = "Undo",
    .EditCut = "Cut",
    .EditCopy = "Copy",
    .EditPaste = "Paste",
    .EditEffacer = "Clear",
    .EditSelectAll = "Select All",
    .AideMenu = "Help",
    .AboutDlgTitle = "About ",
    .MenuTools = "Tools",
    .AidePreferences = "Preferences...",
    .AideHelp = "Velantoris help...",
    .MenuShowHideTools = "Show tools",
    .PrefsDlgTitle = "Preferences",
    .GBScalingCaption = "Screen calibration",
    .STAskLenghtText = "Set the red stroke length",
    .MMUnits = "mm",
    .InchesUnits = "inches",
    .InMMUnits = "(in mm)",
    .InInchesUnits = "(in inches)",
    .FrenchLangage = "French",
    .GermanLangage = "German",
    .EnglishLangage = "English",
    .AutomaticLangage = "Automatic",
    .STLangageText = "Langage choice",
    .STVersionText = "Version ",
    .STLocalIPText = "Local IP adress",
    .STUpdateText = "For updates, visit the site:",
    .STOrientationText = "Paper orientation",
    .CBOrientationPortrait = "Portrait",
    .CBOrientationLandscape = "Landscape",
    .HelpFile = "English.pdf",
    .UnableToOpenFile = "Unable to find file ",
    .LookFileOnTheWeb = "Try to locate the file on the web.",
    .AboutStr = "     Velantoris is a program that reads the text in place.\n"
                "     Type F1 for access to the help file.\n"
                "     Modification date: March 25, 2016\n"
                "           Creation date: December 19, 2012",
    .StrDestDoesNotExistError = "Destination does not exist.",
    .StrFileNotFound = "File not found.",
    .StrAccessDenied = "Access denied.",
    .StrNotEnoughMemory = "Out of memory.",
    .StrFileInUse = "File in use.",
    .StrInvalidName = "Invalid name or file already exist.",
    .Warning = "Warning",
    .ReadFileError = "Read error.",
    .WriteFileError = "Write error.",
    .UnKnownError = "Unknown error I/O ",
    .StrOk = "Ok",
    .StrCancel = "Cancel",
    .StrYes = "Yes",
    .StrNo = "No",
    .StrAbort = "Abort",
    .StrRetry = "Retry",
    .StrIgnore = "Ignore",
    .LastWarningBeforeLiving = "Do you want to save your changes ?",
    .StrEditNumMax = "This value should be less than ",
    .StrEditNumMin = "This value should be greater than ",
    .StrWelcome = "Wellcome in",
    .StrToStart = "Click in the window to start...",
    .ToolsTitle = "Tools",
    .StrSave = "Save",
    .StrNoSave = "Don’t Save",
    .StrNoSaveWarning = "If you don't save, your changes will be lost.",
    .StrFonte = "Font",
    .StrNoHelp = "Help is not available for this program.",
    .StrIOError = "Error Read/Write. file: ",
    .StrVeryBadError = "You are the victim of a near fatal mistake...",
};

const LanguageTexts French = {
    .FichierMenu = "&Fichier",
    .FilePrtOptions = "Mise en page...",
    .EditMenu = "Édition",
    .EditUndo = "Annuler",
    .EditCut = "Couper",
    .EditCopy = "Copier",
    .EditPaste = "Coller",
    .EditEffacer = "Effacer",
    .EditSelectAll = "Tout Sélectionner",
    .AideMenu = "Aide",
    .AboutDlgTitle = "À propos de ",
    .MenuTools = "Outils",
    .AidePreferences = "Préférences...",
    .AideHelp = "Aide de Velantoris...",
    .MenuShowHideTools = "Montrer les outils",
    .PrefsDlgTitle = "Préférences",
    .GBScalingCaption = "Étalonnage de l'écran",
    .STAskLenghtText = "Donnez la longueur du trait rouge",
    .MMUnits = "mm",
    .InchesUnits = "pouces",
    .InMMUnits = "(en mm)",
    .InInchesUnits = "(en pouces)",
    .FrenchLangage = "Français",
    .GermanLangage = "Allemand",
    .EnglishLangage = "Anglais",
    .AutomaticLangage = "Automatique",
    .STLangageText = "Choix du langage",
    .STVersionText = "Version ",
    .STLocalIPText = "Adresse IP locale",
    .STUpdateText = "Pour les mises à jour visiter le site:",
    .STOrientationText = "Orientation du papier",
    .CBOrientationPortrait = "Portrait",
    .CBOrientationLandscape = "Paysage",
    .HelpFile = "French.pdf",
    .UnableToOpenFile = "Impossible de trouver le fichier ",
    .LookFileOnTheWeb = "Essai pour localiser le fichier sur le web.",
    .AboutStr = "     Velantoris est un programme qui lit le texte en place.\n"
                "     Tapez F1 fpour accéder au fichier d'aide.\n"
                "     Date de modification: 25 mars 2016\n"
                "            Date de création: 19 décembre 2012",
    .StrDestDoesNotExistError = "La destination n'existe pas.",
    .StrFileNotFound = "Fichier introuvable.",
    .StrAccessDenied = "Accès non autorisé.",
    .StrNotEnoughMemory = "Mémoire insuffisante.",
    .StrFileInUse = "Fichier en cours d'utilisation.",
    .StrInvalidName = "Nom incorrect ou le fichier existe déjà.",
    .Warning = "Attention",
    .ReadFileError = "Erreur de lecture.",
    .WriteFileError = "Erreur d'écriture.",
    .UnKnownError = "Erreur inconnue E/S ",
    .StrOk = "Ok",
    .StrCancel = "Annuler",
    .StrYes = "Oui",
    .StrNo = "Non",
    .StrAbort = "Abandonner",
    .StrRetry = "Réessayer",
    .StrIgnore = "Ignorer",
    .LastWarningBeforeLiving = "Voulez-vous enregistrer vos modifications ?",
    .StrEditNumMax = "Cette valeur doit être inférieure à ",
    .StrEditNumMin = "Cette valeur doit être supérieure à ",
    .StrWelcome = "Bienvenue dans",
    .StrToStart = "Cliquez dans la fenêtre pour démarrer...",
    .ToolsTitle = "Outils",
    .StrSave = "Enregistrer",
    .StrNoSave = "Ne pas enregistrer",
    .StrNoSaveWarning = "Si vous n'enregistrez pas, vos modifications seront perdues.",
    .StrFonte = "Fonte",
    .StrNoHelp = "L'aide n'est pas disponible pour ce programme.",
    .StrIOError = "Erreur Lecture/Ecriture. Fichier: ",
    .StrVeryBadError = "Vous êtes victime d'une erreur presque fatale...",
};

// German has an empty line in the middle of AboutStr.
const LanguageTexts German = {
    .FichierMenu = "Ablage",
    .FilePrtOptions = "Papierformat ...",
    .EditMenu = "Bearbeiten",
    .EditUndo = "Widerrufen",
    .EditCut = "Ausschneiden",
    .EditCopy = "Kopieren",
    .EditPaste = "Einsetzen",
    .EditEffacer = "Löschen",
    .EditSelectAll = "Alles auswählen",
    .AideMenu = "Hilfe",
    .AboutDlgTitle = "Über ",
    .MenuTools = "Werkzeuge",
    .AidePreferences = "Einstellungen ...",
    .AideHelp = "Hilfe Velantoris...",
    .MenuShowHideTools = "Werkzeugepalette einblenden",
    .PrefsDlgTitle = "Einstellungen",
    .GBScalingCaption = "Kalibrierung des Bildschirms",
    .STAskLenghtText = "Geben Sie die Länge der roten Linie",
    .MMUnits = "mm",
    .InchesUnits = "inch",
    .InMMUnits = "(in mm)",
    .InInchesUnits = "(in inches)",
    .FrenchLangage = "Französisch",
    .GermanLangage = "Deutsch",
    .EnglishLangage = "Englisch",
    .AutomaticLangage = "Automatik",
    .STLangageText = "Auswahl der Sprache",
    .STVersionText = "Version",
    .STLocalIPText = "lokale IP-Adresse",
    .STUpdateText = "Für die Aktualisierung besuchen der Website:",
    .STOrientationText = "Ausrichtung des Papiers",
    .CBOrientationPortrait = "Portrait",
    .CBOrientationLandscape = "Landschaft",
    .HelpFile = "German.pdf",
    .UnableToOpenFile = "Datei nicht gefunden",
    .LookFileOnTheWeb = "Versuch, um die Datei auf dem Web.",
    .AboutStr = "   Velantoris ist ein Programm, das den Text anstelle liest.\n"
                "   Geben Sie F1 für Zugriff in der Hilfe.\n"
                "\n"
                "   Datum der Änderung: 25. März 2016\n"
                "         Erstellungsdatum: 19. Dezember 2012",
    .StrDestDoesNotExistError = "Das Ziel ist nicht vorhanden.",
    .StrFileNotFound = "Datei nicht gefunden.",
    .StrAccessDenied = "Zugriff verweigert.",
    .StrNotEnoughMemory = "Nicht genügend Speicher.",
    .StrFileInUse = "Datei wird verwendet.",
    .StrInvalidName = "Ungültiger Name oder die Datei bereits vorhanden.",
    .Warning = "Warnung",
    .ReadFileError = "Fehler beim Lesen.",
    .WriteFileError = "Fehler beim Schreiben.",
    .UnKnownError = "Unbekannter Fehler I / O",
    .StrOk = "Ok",
    .StrCancel = "Abbrechen",
    .StrYes = "Ja",
    .StrNo = "Nein",
    .StrAbort = "Abbrechen",
    .StrRetry = "Wiederholen",
    .StrIgnore = "Ignorieren",
    .LastWarningBeforeLiving = "Sie wollen um die Änderungen zu sichern ?",
    .StrEditNumMax = "Dieser Wert muss mindestens",
    .StrEditNumMin = "Dieser Wert muss höher als",
    .StrWelcome = "Willkommen",
    .StrToStart = "Klicken Sie im Fenster zu starten ...",
    .ToolsTitle = "WK",
    .StrSave = "Sichern",
    .StrNoSave = "Nicht sichern",
    .StrNoSaveWarning = "Wenn Sie nicht sichern, gehen Ihre Änderungen verloren.",
    .StrFonte = "Schriftart",
    .StrNoHelp = "Hilfe ist nicht für dieses Programm zur Verfügung.",
    .StrIOError = "Fehler Lesen/Schreiben. Datei: ",
    .StrVeryBadError = "Sie sind das Opfer einer beinahe tödlichen Fehler...",
};

const LanguageTexts *textsFor(qint32 langage)
{
    return DivivBasic::ForLangage(langage, English, French, German);
}

// Menu items are looked up afresh each time; a missing one stops the routine here.
#define SET_CAPTION(item, text) notNil(item(), #item)->setText(QString::fromUtf8(text))

// Sets every text of the language, each item in its place in the order, so that a failure
// leaves the items after it untouched.
void applyTexts(const LanguageTexts &t)
{
    SET_CAPTION(FichierMenu, t.FichierMenu);
    SET_CAPTION(FilePrtOptions, t.FilePrtOptions);
    SET_CAPTION(EditMenu, t.EditMenu);
    SET_CAPTION(EditUndo, t.EditUndo);
    SET_CAPTION(EditCut, t.EditCut);
    SET_CAPTION(EditCopy, t.EditCopy);
    SET_CAPTION(EditPaste, t.EditPaste);
    SET_CAPTION(EditEffacer, t.EditEffacer);
    SET_CAPTION(EditSelectAll, t.EditSelectAll);
    SET_CAPTION(AideMenu, t.AideMenu);

    AboutDlgTitle = QString::fromUtf8(t.AboutDlgTitle);

    SET_CAPTION(MenuTools, t.MenuTools);
    notNil(AideApropos(), "AideApropos")
        ->setText(AboutDlgTitle + QString::fromUtf8(ProductName) + QStringLiteral("..."));
    SET_CAPTION(AidePreferences, t.AidePreferences);
    SET_CAPTION(AideHelp, t.AideHelp);
    SET_CAPTION(MenuShowHideTools, t.MenuShowHideTools);

    PrefsDlgTitle = QString::fromUtf8(t.PrefsDlgTitle);
    GBScalingCaption = QString::fromUtf8(t.GBScalingCaption);
    STAskLenghtText = QString::fromUtf8(t.STAskLenghtText);
    MMUnits = QString::fromUtf8(t.MMUnits);
    InchesUnits = QString::fromUtf8(t.InchesUnits);
    InMMUnits = QString::fromUtf8(t.InMMUnits);
    InInchesUnits = QString::fromUtf8(t.InInchesUnits);
    FrenchLangage = QString::fromUtf8(t.FrenchLangage);
    GermanLangage = QString::fromUtf8(t.GermanLangage);
    EnglishLangage = QString::fromUtf8(t.EnglishLangage);
    AutomaticLangage = QString::fromUtf8(t.AutomaticLangage);
    STLangageText = QString::fromUtf8(t.STLangageText);
    STVersionText = QString::fromUtf8(t.STVersionText);
    STLocalIPText = QString::fromUtf8(t.STLocalIPText);
    STUpdateText = QString::fromUtf8(t.STUpdateText);
    STOrientationText = QString::fromUtf8(t.STOrientationText);
    CBOrientationPortrait = QString::fromUtf8(t.CBOrientationPortrait);
    CBOrientationLandscape = QString::fromUtf8(t.CBOrientationLandscape);

    // Extends what the head of this run set, so repeated runs never pile suffixes up.
    URLHelpFileName += QString::fromUtf8(ProductName) + QString::fromUtf8(t.HelpFile);
    HelpFileName += QString::fromUtf8(ProductName) + QString::fromUtf8(t.HelpFile);

    UnableToOpenFile = QString::fromUtf8(t.UnableToOpenFile);
    LookFileOnTheWeb = QString::fromUtf8(t.LookFileOnTheWeb);
    AboutStr = QString::fromUtf8(t.AboutStr);

    StrDestDoesNotExistError = QString::fromUtf8(t.StrDestDoesNotExistError);
    StrFileNotFound = QString::fromUtf8(t.StrFileNotFound);
    StrAccessDenied = QString::fromUtf8(t.StrAccessDenied);
    StrNotEnoughMemory = QString::fromUtf8(t.StrNotEnoughMemory);
    StrFileInUse = QString::fromUtf8(t.StrFileInUse);
    StrInvalidName = QString::fromUtf8(t.StrInvalidName);
    Warning = QString::fromUtf8(t.Warning);
    ReadFileError = QString::fromUtf8(t.ReadFileError);
    WriteFileError = QString::fromUtf8(t.WriteFileError);
    UnKnownError = QString::fromUtf8(t.UnKnownError);
    StrOk = QString::fromUtf8(t.StrOk);
    StrCancel = QString::fromUtf8(t.StrCancel);
    StrYes = QString::fromUtf8(t.StrYes);
    StrNo = QString::fromUtf8(t.StrNo);
    StrAbort = QString::fromUtf8(t.StrAbort);
    StrRetry = QString::fromUtf8(t.StrRetry);
    StrIgnore = QString::fromUtf8(t.StrIgnore);
    LastWarningBeforeLiving = QString::fromUtf8(t.LastWarningBeforeLiving);
    StrEditNumMax = QString::fromUtf8(t.StrEditNumMax);
    StrEditNumMin = QString::fromUtf8(t.StrEditNumMin);
    StrWelcome = QString::fromUtf8(t.StrWelcome);
    StrToStart = QString::fromUtf8(t.StrToStart);
    ToolsTitle = QString::fromUtf8(t.ToolsTitle);

    StrSave = QString::fromUtf8(t.StrSave);
    StrNoSave = QString::fromUtf8(t.StrNoSave);
    StrNoSaveWarning = QString::fromUtf8(t.StrNoSaveWarning);
    StrFonte = QString::fromUtf8(t.StrFonte);
    StrNoHelp = QString::fromUtf8(t.StrNoHelp);
    StrIOError = QString::fromUtf8(t.StrIOError);
    StrVeryBadError = QString::fromUtf8(t.StrVeryBadError);
}

#undef SET_CAPTION

} // namespace

void SetLangage()
{
    const Site &site = Sites[SiteInForce];
    const QString siteRoot = QString::fromUtf8(site.root);
    KetvoSiteMail = QStringLiteral("mailto:") + QString::fromUtf8(site.mail);
    WebFolder = QString::fromUtf8(ProductName);
    HelpFileName = QStringLiteral("MacHelp");
    URLHelpFileName = siteRoot + QStringLiteral("/Contents/") + WebFolder + QStringLiteral("/MacHelp");
    SparkleModule::StrUrlBase = siteRoot + QStringLiteral("/Contents/") + WebFolder + QStringLiteral("/");
    KetvoSiteURL = siteRoot + QStringLiteral("/index.html");
    STCopyrightText = QStringLiteral("© 2012-2016 ") + QString::fromUtf8(AuthorName)
        + QStringLiteral(". All rights reserved.");

    if (const LanguageTexts *texts = textsFor(Langage))
        applyTexts(*texts);

    OKPressed = 1;
    CancelPressed = 2;
    AbortPressed = 3;
    RetryPressed = 4;
    IgnorePressed = 5;
    YesPressed = 6;
    NoPressed = 7;
    PBHeight = 20;
    ProgBarHeight = 20;

    SparkleModule::SetLangageSparkle();
    ModMenuRecents20140124::SetLangageRecent();
    DivivMabo::SetMaboLangage();
}

} // namespace DivivBasic
