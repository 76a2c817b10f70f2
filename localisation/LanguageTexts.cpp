// The texts of the interface in English, French and German, one table per language routine,
// each in the order its routine sets them (the order matters: a target that cannot be found
// stops the routine there, and the texts after it keep their values).
#include "localisation/LanguageTexts.h"

#include "app/DivivMabo.h"
#include "localisation/AboutDlg.h"
#include "localisation/DivivBasic.h"
#include "localisation/ModMenuRecents20140124.h"
#include "localisation/WRecents.h"

#include <QMenu>

namespace LanguageTexts {

using namespace TextTable;

namespace {

// Extends what the head of DivivBasic::SetLangage set in the same run, so that repeated
// runs never pile suffixes up.
void appendHelpFile(const QString &fileName)
{
    // fileName is the row's text for the current language. Example: a French run appends the
    // product name followed by "French.pdf" to the help URL.
    DivivBasic::URLHelpFileName += ProductName + fileName;
    // The local name gets the same suffix, so the URL and the local path name the same file.
    DivivBasic::HelpFileName += ProductName + fileName;
}

// The submenu's commands act by their caption: its entries are rebuilt so that they carry the
// texts of the new language and keep working after a change of language.
void rebuildRecentsSubmenu(const QString &)
{
    // The string argument is ignored: the row that calls this carries no texts. The rebuild
    // happens only once a submenu exists and the list holds files. SetRecentsMenus reads
    // StrLoadFile, StrWithdrawFromList, StrEraseFileList and MenuOpenRecentText, so it must come
    // after the rows that set them.
    if (ModMenuRecents20140124::MenuRecents && ModMenuRecents20140124::NbrRecents > 0)
        ModMenuRecents20140124::SetRecentsMenus();
}

using namespace DivivBasic;

// The lines of AboutStr are joined with "\n", the platform's end of line; German has an
// empty line in the middle.
const TextRow BasicRows[] = {
    {MenuItem("FichierMenu"), "File", "&Fichier", "Ablage"},
    {MenuItem("FilePrtOptions"), "Printer options...", "Mise en page...", "Papierformat ..."},
    {MenuItem("EditMenu"), "Edit", "Édition", "Bearbeiten"},
    {MenuItem("EditUndo"), "Undo", "Annuler", "Widerrufen"},
    {MenuItem("EditCut"), "Cut", "Couper", "Ausschneiden"},
    {MenuItem("EditCopy"), "Copy", "Copier", "Kopieren"},
    {MenuItem("EditPaste"), "Paste", "Coller", "Einsetzen"},
    {MenuItem("EditEffacer"), "Clear", "Effacer", "Löschen"},
    {MenuItem("EditSelectAll"), "Select All", "Tout Sélectionner", "Alles auswählen"},
    {MenuItem("AideMenu"), "Help", "Aide", "Hilfe"},
    {Global(AboutDlgTitle), "About ", "À propos de ", "Über "},
    {MenuItem("MenuTools"), "Tools", "Outils", "Werkzeuge"},
    {MenuItem("AideApropos"), "About Velantoris...", "À propos de Velantoris...", "Über Velantoris..."},
    {MenuItem("AidePreferences"), "Preferences...", "Préférences...", "Einstellungen ..."},
    {MenuItem("AideHelp"), "Velantoris help...", "Aide de Velantoris...", "Hilfe Velantoris..."},
    {MenuItem("MenuShowHideTools"), "Show tools", "Montrer les outils", "Werkzeugepalette einblenden"},
    {Global(PrefsDlgTitle), "Preferences", "Préférences", "Einstellungen"},
    {Global(GBScalingCaption), "Screen calibration", "Étalonnage de l'écran", "Kalibrierung des Bildschirms"},
    {Global(STAskLenghtText), "Set the red stroke length", "Donnez la longueur du trait rouge", "Geben Sie die Länge der roten Linie"},
    {Global(MMUnits), "mm", "mm", "mm"},
    {Global(InchesUnits), "inches", "pouces", "inch"},
    {Global(InMMUnits), "(in mm)", "(en mm)", "(in mm)"},
    {Global(InInchesUnits), "(in inches)", "(en pouces)", "(in inches)"},
    {Global(FrenchLangage), "French", "Français", "Französisch"},
    {Global(GermanLangage), "German", "Allemand", "Deutsch"},
    {Global(EnglishLangage), "English", "Anglais", "Englisch"},
    {Global(AutomaticLangage), "Automatic", "Automatique", "Automatik"},
    {Global(STLangageText), "Langage choice", "Choix du langage", "Auswahl der Sprache"},
    {Global(STVersionText), "Version ", "Version ", "Version"},
    {Global(STLocalIPText), "Local IP adress", "Adresse IP locale", "lokale IP-Adresse"},
    {Global(STUpdateText), "For updates, visit the site:", "Pour les mises à jour visiter le site:", "Für die Aktualisierung besuchen der Website:"},
    {Global(STOrientationText), "Paper orientation", "Orientation du papier", "Ausrichtung des Papiers"},
    {Global(CBOrientationPortrait), "Portrait", "Portrait", "Portrait"},
    {Global(CBOrientationLandscape), "Landscape", "Paysage", "Landschaft"},
    {Call(appendHelpFile), "English.pdf", "French.pdf", "German.pdf"},
    {Global(UnableToOpenFile), "Unable to find file ", "Impossible de trouver le fichier ", "Datei nicht gefunden"},
    {Global(LookFileOnTheWeb), "Try to locate the file on the web.", "Essai pour localiser le fichier sur le web.", "Versuch, um die Datei auf dem Web."},
    {Global(AboutStr),
     "     Velantoris is a program that reads the text in place.\n"
         "     Type F1 for access to the help file.\n"
         "     Modification date: March 25, 2016\n"
         "           Creation date: December 19, 2012",
     "     Velantoris est un programme qui lit le texte en place.\n"
         "     Tapez F1 fpour accéder au fichier d'aide.\n"
         "     Date de modification: 25 mars 2016\n"
         "            Date de création: 19 décembre 2012",
     "   Velantoris ist ein Programm, das den Text anstelle liest.\n"
         "   Geben Sie F1 für Zugriff in der Hilfe.\n"
         "\n"
         "   Datum der Änderung: 25. März 2016\n"
         "         Erstellungsdatum: 19. Dezember 2012"},
    {Global(StrDestDoesNotExistError), "Destination does not exist.", "La destination n'existe pas.", "Das Ziel ist nicht vorhanden."},
    {Global(StrFileNotFound), "File not found.", "Fichier introuvable.", "Datei nicht gefunden."},
    {Global(StrAccessDenied), "Access denied.", "Accès non autorisé.", "Zugriff verweigert."},
    {Global(StrNotEnoughMemory), "Out of memory.", "Mémoire insuffisante.", "Nicht genügend Speicher."},
    {Global(StrFileInUse), "File in use.", "Fichier en cours d'utilisation.", "Datei wird verwendet."},
    {Global(StrInvalidName), "Invalid name or file already exist.", "Nom incorrect ou le fichier existe déjà.", "Ungültiger Name oder die Datei bereits vorhanden."},
    {Global(Warning), "Warning", "Attention", "Warnung"},
    {Global(ReadFileError), "Read error.", "Erreur de lecture.", "Fehler beim Lesen."},
    {Global(WriteFileError), "Write error.", "Erreur d'écriture.", "Fehler beim Schreiben."},
    {Global(UnKnownError), "Unknown error I/O ", "Erreur inconnue E/S ", "Unbekannter Fehler I / O"},
    {Global(StrOk), "Ok", "Ok", "Ok"},
    {Global(StrCancel), "Cancel", "Annuler", "Abbrechen"},
    {Global(StrYes), "Yes", "Oui", "Ja"},
    {Global(StrNo), "No", "Non", "Nein"},
    {Global(StrAbort), "Abort", "Abandonner", "Abbrechen"},
    {Global(StrRetry), "Retry", "Réessayer", "Wiederholen"},
    {Global(StrIgnore), "Ignore", "Ignorer", "Ignorieren"},
    {Global(LastWarningBeforeLiving), "Do you want to save your changes ?", "Voulez-vous enregistrer vos modifications ?", "Sie wollen um die Änderungen zu sichern ?"},
    {Global(StrEditNumMax), "This value should be less than ", "Cette valeur doit être inférieure à ", "Dieser Wert muss mindestens"},
    {Global(StrEditNumMin), "This value should be greater than ", "Cette valeur doit être supérieure à ", "Dieser Wert muss höher als"},
    {Global(StrWelcome), "Wellcome in", "Bienvenue dans", "Willkommen"},
    {Global(StrToStart), "Click in the window to start...", "Cliquez dans la fenêtre pour démarrer...", "Klicken Sie im Fenster zu starten ..."},
    {Global(ToolsTitle), "Tools", "Outils", "WK"},
    {Caption<::AboutDlg>("STemailTo"), "Suggestions and comments, write to:", "Suggestions et remarques, écrivez à:",
     "Anregungen und Anmerkungen schreiben Sie bitte an:"},
    {Global(StrSave), "Save", "Enregistrer", "Sichern"},
    {Global(StrNoSave), "Don’t Save", "Ne pas enregistrer", "Nicht sichern"},
    {Global(StrNoSaveWarning), "If you don't save, your changes will be lost.", "Si vous n'enregistrez pas, vos modifications seront perdues.", "Wenn Sie nicht sichern, gehen Ihre Änderungen verloren."},
    {Global(StrFonte), "Font", "Fonte", "Schriftart"},
    {Global(StrNoHelp), "Help is not available for this program.", "L'aide n'est pas disponible pour ce programme.", "Hilfe ist nicht für dieses Programm zur Verfügung."},
    {Global(StrIOError), "Error Read/Write. file: ", "Erreur Lecture/Ecriture. Fichier: ", "Fehler Lesen/Schreiben. Datei: "},
    {Global(StrVeryBadError), "You are the victim of a near fatal mistake...", "Vous êtes victime d'une erreur presque fatale...", "Sie sind das Opfer einer beinahe tödlichen Fehler..."},
};

} // namespace

// Each row names a target and then its texts in Langage order: index 0 English, 1 French, 2
// German. The target may be a menu item by object name, a global string, a call, or a dialog's
// control. Menu items fill fifteen of the first sixteen rows, with AboutDlgTitle the only global
// among them. So one missing menu item leaves nearly every shared string below in the previous
// language. The span views the array in place, with its length deduced from it.
const std::span<const TextRow> Basic(BasicRows);

namespace {

using namespace DivivMabo;

// Three menu rows (MenuSave, MenuSaveAs, MenuOpen) sit among the globals. A missing Save item
// leaves every string here unchanged. A missing Open item updates only StrVoiceChoice and
// StrGiveSaveName.
const TextRow MaboRows[] = {
    {MenuItem("MenuSave"), "Save", "Sauvegarder", "Speichern"},
    {MenuItem("MenuSaveAs"), "Save As", "Sauvegarder Sous", "speichern unter"},
    {Global(StrVoiceChoice), "Voice", "Voix", "Stimme"},
    {Global(StrGiveSaveName), "Name the backup file", "Donnez le nom du fichier de sauvegarde", "Nennen Sie die Backup-Datei"},
    {MenuItem("MenuOpen"), "Open", "Ouvrir", "Öffnen"},
    {Global(StrSoundVolume), "Sound volume", "Volume du son", "Lautstärke"},
    {Global(StrHello), "Hello Tobrel !", "Bonjour Tobrel !", "Hallo Tobrel !"},
    {Global(StrSaveText), "Saving text", "Savegarde du texte", "Speichern von Text"},
    {Global(StrTextSize), "Font size", "Taille des caractères", "Schriftgröße"},
    {Global(StrHasNoVoices), "Sorry, your system has no voice tools.", "Désolé, votre système n'a pas d'outils voix.", "Leider Ihr System hat keine Stimme Tools."},
    {Global(StrLectureOn), "Now Playing.", "Lecture en cours.", "Läuft gerade."},
};

} // namespace

// Eleven rows, read in place through the span.
const std::span<const TextRow> Mabo(MaboRows);

namespace {

using namespace ModMenuRecents20140124;

// The order carries the rebuild. The six strings and the window title come first, so the Call row
// builds the submenu with new texts. The MenuRecent caption comes last, so it reaches the root
// that rebuild has just inserted; the root being dropped has already lost its name.
const TextRow RecentsRows[] = {
    {Global(StrDeleteItem), "Erase this item", "Effacer cet élément", "Erase this item"},
    {Global(MenuOpenRecentText), "Open a recent file", "Ouvrir un fichier récent", "Letzte Datei öffnen"},
    {Global(StrFileList), "Recent files list", "Liste des fichiers récents", "Neueste Dateien Liste"},
    {Global(StrEraseFileList), "Erase the recent files list", "Efface la liste des fichiers récents", "Erase den letzten Dateilisten"},
    {Global(StrLoadFile), "Open", "Ouvrir", "Öffnen"},
    {Global(StrWithdrawFromList), "Remove from list", "Retirer de la liste", "Aus Liste entfernen"},
    // The first run creates the recent-files window, hidden.
    {WindowTitle<::WRecents>(), "Recent files", "Fichiers récents", "Zuletzt geöffneten Dateien"},
    {Global(StrRecentFilesLost), "You really want to delete the list of recent files ?",
     "Vous voulez vraiment effacer la liste des fichiers récents ?",
     "Sie wollen wirklich die Liste der zuletzt geöffneten Dateien löschen?"},
    {Call(rebuildRecentsSubmenu)},
    // The submenu's root, or before the first rebuild the menu bar's placeholder.
    {MenuItemIfAny("MenuRecent"), "Recent files list", "Liste des fichiers récents", "Neueste Dateien Liste"},
};

// Unlike the other tables, these two rows target properties named StrMin and StrMax rather than
// globals or menu items. Each field that applies the table therefore holds its own pair of
// messages.
const TextRow EditNumRows[] = {
    {Property("StrMin"), "The value (,) is less than the minimum allowed (",
     "La valeur (,) est inférieure au minimum permis (", "Der Wert (,) ist kleiner als die minimal zulässige ("},
    {Property("StrMax"), "The value (,) is greater than the maximum allowed (",
     "La valeur (,) est supérieure au maximum permis (", "Der Wert (,) ist größer als die maximal erlaubte ("},
};

} // namespace

// Ten rows, including the one that only calls the rebuild and sets no text.
const std::span<const TextRow> Recents(RecentsRows);
// Two rows: the minimum message, then the maximum.
const std::span<const TextRow> EditNum(EditNumRows);

} // namespace LanguageTexts
