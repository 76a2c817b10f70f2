// Every shared text of the interface in its place after a switch of language made in the
// preferences dialog: the menu captions, the preferences dialog, the About box, the save
// question, the Help answer and the text globals the other windows and messages read, in
// English, French and German.
#include "app/App.h"
#include "app/DivivMabo.h"
#include "app/MW.h"
#include "app/MainMenuBar.h"
#include "app/StartUp.h"
#include "localisation/AboutDlg.h"
#include "localisation/DivivBasic.h"
#include "localisation/PrefsDlg.h"
#include "localisation/WRecents.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/PopupMenu.h"
#include "support/AppTestMain.h"
#include "support/MessageBoxRecorder.h"
#include "support/ModalRun.h"
#include "support/UserChoice.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>
#include <utility>

namespace {

// Switches the interface language in the preferences dialog as a user would, for German, French
// and English, and compares every shared text against a table holding each place's three expected
// values. The data function turns the table into one test row per language and place, grouped by
// language. The first row of a language calls switchAndLook, which changes the language and then
// reads the preferences dialog, the menu captions, the About box, the save question, the Help
// answer, the text globals and Qt's standard buttons; the result is cached in m_seen, so later
// rows of that language only look up. Qt runs the slots in declaration order, so the start-up
// check sees untouched windows and the coverage check runs after all three languages are cached.
struct Text {
    const char *place;
    const char *english;
    const char *french;
    const char *german;
};

// Where each text shows, and its three values.
// menu:NAME is a menu item's caption; prefs: and about: a control of the dialog or box as
// the user sees it open; question: the save question on closing a changed document;
// help: the Help answer; global: a text that a window or message reads when it shows;
// qt: a standard button of Qt's own, made before the first switch.
const Text Texts[] = {
    {"menu:FichierMenu", "File", "&Fichier", "Ablage"},
    {"menu:MenuOpen", "Open", "Ouvrir", "Öffnen"},
    {"menu:MenuSave", "Save", "Sauvegarder", "Speichern"},
    {"menu:MenuSaveAs", "Save As", "Sauvegarder Sous", "speichern unter"},
    {"menu:FilePrtOptions", "Printer options...", "Mise en page...", "Papierformat ..."},
    {"menu:EditMenu", "Edit", "Édition", "Bearbeiten"},
    {"menu:EditUndo", "Undo", "Annuler", "Widerrufen"},
    {"menu:EditCut", "Cut", "Couper", "Ausschneiden"},
    {"menu:EditCopy", "Copy", "Copier", "Kopieren"},
    {"menu:EditPaste", "Paste", "Coller", "Einsetzen"},
    {"menu:EditEffacer", "Clear", "Effacer", "Löschen"},
    {"menu:EditSelectAll", "Select All", "Tout Sélectionner", "Alles auswählen"},
    {"menu:MenuTools", "Tools", "Outils", "Werkzeuge"},
    {"menu:MenuShowHideTools", "Show tools", "Montrer les outils", "Werkzeugepalette einblenden"},
    {"menu:AideMenu", "Help", "Aide", "Hilfe"},
    {"menu:AideHelp", "Velantoris help...", "Aide de Velantoris...", "Hilfe Velantoris..."},
    {"menu:AidePreferences", "Preferences...", "Préférences...", "Einstellungen ..."},
    {"menu:AideApropos", "About Velantoris...", "À propos de Velantoris...", "Über Velantoris..."},

    {"about:title", "About Velantoris...", "À propos de Velantoris...", "Über Velantoris..."},
    {"about:STVersion", "Version ", "Version ", "Version"},
    {"about:STLocalIP", "Local IP adress:", "Adresse IP locale:", "lokale IP-Adresse:"},
    {"about:STUpdate", "For updates, visit the site:", "Pour les mises à jour visiter le site:",
     "Für die Aktualisierung besuchen der Website:"},
    {"about:STemailTo", "Suggestions and comments, write to:", "Suggestions et remarques, écrivez à:",
     "Anregungen und Anmerkungen schreiben Sie bitte an:"},
    {"about:EFAbout",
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
    {"about:PBOk", "Ok", "Ok", "Ok"},

    {"prefs:title", "Preferences", "Préférences", "Einstellungen"},
    {"prefs:STLangage", "Langage choice", "Choix du langage", "Auswahl der Sprache"},
    {"prefs:PPLangage", "Automatic|English|French|German", "Automatique|Anglais|Français|Allemand",
     "Automatik|Englisch|Französisch|Deutsch"},
    {"prefs:LabelVoice", "Voice", "Voix", "Stimme"},
    {"prefs:PBOk", "Ok", "Ok", "Ok"},
    {"prefs:PBCancel", "Cancel", "Annuler", "Abbrechen"},
    {"prefs:STOrientation", "Paper orientation", "Orientation du papier", "Ausrichtung des Papiers"},
    {"prefs:CBPortrait", "Portrait", "Portrait", "Portrait"},
    {"prefs:CBLandscape", "Landscape", "Paysage", "Landschaft"},

    {"question:message", "Do you want to save your changes ?", "Voulez-vous enregistrer vos modifications ?",
     "Sie wollen um die Änderungen zu sichern ?"},
    {"question:explanation", "If you don't save, your changes will be lost.",
     "Si vous n'enregistrez pas, vos modifications seront perdues.",
     "Wenn Sie nicht sichern, gehen Ihre Änderungen verloren."},
    {"question:action", "Save", "Enregistrer", "Sichern"},
    {"question:alternate", "Don’t Save", "Ne pas enregistrer", "Nicht sichern"},
    {"question:cancel", "Cancel", "Annuler", "Abbrechen"},
    {"help:text", "Help is not available for this program.", "L'aide n'est pas disponible pour ce programme.",
     "Hilfe ist nicht für dieses Programm zur Verfügung."},

    {"global:Warning", "Warning", "Attention", "Warnung"},
    {"global:StrDestDoesNotExistError", "Destination does not exist.", "La destination n'existe pas.",
     "Das Ziel ist nicht vorhanden."},
    {"global:StrFileNotFound", "File not found.", "Fichier introuvable.", "Datei nicht gefunden."},
    {"global:StrAccessDenied", "Access denied.", "Accès non autorisé.", "Zugriff verweigert."},
    {"global:StrNotEnoughMemory", "Out of memory.", "Mémoire insuffisante.", "Nicht genügend Speicher."},
    {"global:StrFileInUse", "File in use.", "Fichier en cours d'utilisation.", "Datei wird verwendet."},
    {"global:StrInvalidName", "Invalid name or file already exist.", "Nom incorrect ou le fichier existe déjà.",
     "Ungültiger Name oder die Datei bereits vorhanden."},
    {"global:StrIOError", "Error Read/Write. file: ", "Erreur Lecture/Ecriture. Fichier: ",
     "Fehler Lesen/Schreiben. Datei: "},
    {"global:UnKnownError", "Unknown error I/O ", "Erreur inconnue E/S ", "Unbekannter Fehler I / O"},
    {"global:ReadFileError", "Read error.", "Erreur de lecture.", "Fehler beim Lesen."},
    {"global:StrVeryBadError", "You are the victim of a near fatal mistake...",
     "Vous êtes victime d'une erreur presque fatale...", "Sie sind das Opfer einer beinahe tödlichen Fehler..."},
    {"global:StrWelcome", "Wellcome in", "Bienvenue dans", "Willkommen"},
    {"global:StrToStart", "Click in the window to start...", "Cliquez dans la fenêtre pour démarrer...",
     "Klicken Sie im Fenster zu starten ..."},
    {"global:StrHello", "Hello Tobrel !", "Bonjour Tobrel !", "Hallo Tobrel !"},
    {"global:StrLectureOn", "Now Playing.", "Lecture en cours.", "Läuft gerade."},
    {"global:StrHasNoVoices", "Sorry, your system has no voice tools.", "Désolé, votre système n'a pas d'outils voix.",
     "Leider Ihr System hat keine Stimme Tools."},
    {"global:StrSaveText", "Saving text", "Savegarde du texte", "Speichern von Text"},
    {"global:StrGiveSaveName", "Name the backup file", "Donnez le nom du fichier de sauvegarde",
     "Nennen Sie die Backup-Datei"},
    {"global:StrTextSize", "Font size", "Taille des caractères", "Schriftgröße"},
    {"global:GBScalingCaption", "Screen calibration", "Étalonnage de l'écran", "Kalibrierung des Bildschirms"},
    {"global:STAskLenghtText", "Set the red stroke length", "Donnez la longueur du trait rouge",
     "Geben Sie die Länge der roten Linie"},
    {"global:MMUnits", "mm", "mm", "mm"},
    {"global:InchesUnits", "inches", "pouces", "inch"},
    {"global:InMMUnits", "(in mm)", "(en mm)", "(in mm)"},
    {"global:InInchesUnits", "(in inches)", "(en pouces)", "(in inches)"},
    {"global:UnableToOpenFile", "Unable to find file ", "Impossible de trouver le fichier ", "Datei nicht gefunden"},
    {"global:LookFileOnTheWeb", "Try to locate the file on the web.", "Essai pour localiser le fichier sur le web.",
     "Versuch, um die Datei auf dem Web."},
    {"global:WriteFileError", "Write error.", "Erreur d'écriture.", "Fehler beim Schreiben."},
    {"global:StrYes", "Yes", "Oui", "Ja"},
    {"global:StrNo", "No", "Non", "Nein"},
    {"global:StrAbort", "Abort", "Abandonner", "Abbrechen"},
    {"global:StrRetry", "Retry", "Réessayer", "Wiederholen"},
    {"global:StrIgnore", "Ignore", "Ignorer", "Ignorieren"},
    {"global:StrEditNumMax", "This value should be less than ", "Cette valeur doit être inférieure à ",
     "Dieser Wert muss mindestens"},
    {"global:StrEditNumMin", "This value should be greater than ", "Cette valeur doit être supérieure à ",
     "Dieser Wert muss höher als"},
    {"global:ToolsTitle", "Tools", "Outils", "WK"},
    {"global:StrFonte", "Font", "Fonte", "Schriftart"},
    {"global:StrSoundVolume", "Sound volume", "Volume du son", "Lautstärke"},

    {"qt:Yes", "&Yes", "&Oui", "&Ja"},
    {"qt:No", "&No", "&Non", "&Nein"},
    {"qt:Cancel", "Cancel", "Annuler", "Abbrechen"},
};

// Maps each "global:" place to the address of the variable itself, not a copy of its text. The
// value is therefore read when switchAndLook dereferences it after a switch, not when the map is
// built. Every key here must also be a place in Texts, which tableCoversEveryPlace checks.
QMap<QString, const QString *> globals()
{
// The name is stringized into the key, so G(DivivBasic, Warning) yields the key "global:Warning"
// and the pointer &DivivBasic::Warning; the table's place must spell the variable's name exactly.
#define G(ns, name) {QStringLiteral("global:" #name), &ns::name}
    return {
        G(DivivBasic, Warning), G(DivivBasic, StrDestDoesNotExistError), G(DivivBasic, StrFileNotFound),
        G(DivivBasic, StrAccessDenied), G(DivivBasic, StrNotEnoughMemory), G(DivivBasic, StrFileInUse),
        G(DivivBasic, StrInvalidName), G(DivivBasic, StrIOError), G(DivivBasic, UnKnownError),
        G(DivivBasic, ReadFileError), G(DivivBasic, StrVeryBadError), G(DivivBasic, StrWelcome),
        G(DivivBasic, StrToStart), G(DivivMabo, StrHello), G(DivivMabo, StrLectureOn), G(DivivMabo, StrHasNoVoices),
        G(DivivMabo, StrSaveText), G(DivivMabo, StrGiveSaveName), G(DivivMabo, StrTextSize),
        G(DivivBasic, GBScalingCaption), G(DivivBasic, STAskLenghtText), G(DivivBasic, MMUnits),
        G(DivivBasic, InchesUnits), G(DivivBasic, InMMUnits), G(DivivBasic, InInchesUnits),
        G(DivivBasic, UnableToOpenFile), G(DivivBasic, LookFileOnTheWeb), G(DivivBasic, WriteFileError),
        G(DivivBasic, StrYes), G(DivivBasic, StrNo), G(DivivBasic, StrAbort), G(DivivBasic, StrRetry),
        G(DivivBasic, StrIgnore), G(DivivBasic, StrEditNumMax), G(DivivBasic, StrEditNumMin),
        G(DivivBasic, ToolsTitle), G(DivivBasic, StrFonte), G(DivivMabo, StrSoundVolume),
    };
#undef G
}

// Collects a popup menu's item texts in index order. switchAndLook joins them with '|' so the
// whole language list compares against a single table string.
QStringList rows(const PopupMenu *p)
{
    QStringList r;
    for (int i = 0; i < p->count(); ++i)
        r.append(p->itemText(i));
    return r;
}
} // namespace

// Each language is switched and looked at once, on its first row, and every later row reads the
// cached map. A failed switch therefore fails every row of that language with the same message.
class LanguageSwitchTest : public QObject {
    Q_OBJECT

private:
    // Stands in for the message boxes and dialogs the application asks for, recording them instead
    // of showing them. It is cleared before the save question and before the Help answer, so a
    // count of exactly one means the look caught that one box.
    MessageBoxRecorder boxes;
    // What the user saw after each switch, by place.
    QMap<int, QMap<QString, QString>> m_seen;
    // Qt's own buttons, which follow each switch.
    std::unique_ptr<QDialogButtonBox> m_standardButtons;

    // Switches to the language in the preferences dialog as the user does, looks at the
    // dialog before leaving it with Ok, then at the About box, the save question and the
    // Help answer.
    QMap<QString, QString> switchAndLook(int language)
    {
        // Stays empty unless the switch is confirmed, and everyTextInItsPlace reports an empty map
        // as the switch not having happened.
        QMap<QString, QString> seen;
        Velantoris::PrefsDlg *prefs = ::PrefsDlg();
        // runModal fills this in. Unless it is true afterwards and the language really changed,
        // nothing at all is returned.
        bool active = false;
        runModal(
            this, [prefs] { return static_cast<QDialog *>(prefs); }, [] { return App()->_AidePreferences_Action(); },
            [&] {
                // Row 0 of the language popup is Automatic, so the row is the language code plus
                // one; English, code 0, is row 1. If the row cannot be chosen, nothing of the
                // dialog is recorded.
                if (!chooseRow(prefs->PPLangage(), language + 1))
                    return;
                seen.insert("prefs:title", prefs->windowTitle());
                seen.insert("prefs:STLangage", prefs->STLangage()->text());
                seen.insert("prefs:PPLangage", rows(prefs->PPLangage()).join(u'|'));
                seen.insert("prefs:LabelVoice", prefs->LabelVoice()->text());
                seen.insert("prefs:PBOk", prefs->PBOk()->text());
                seen.insert("prefs:PBCancel", prefs->PBCancel()->text());
                // The orientation group stays hidden; its texts are in place all the same.
                seen.insert("prefs:STOrientation", prefs->STOrientation()->text());
                seen.insert("prefs:CBPortrait", prefs->CBPortrait()->text());
                seen.insert("prefs:CBLandscape", prefs->CBLandscape()->text());
            },
            [prefs] { return static_cast<QAbstractButton *>(prefs->PBOk()); }, active);
        // DivivBasic::Langage must now hold the chosen code (0 English, 1 French, 2 German, as the
        // data function's tags show). Otherwise the map is dropped, even though the dialog's texts
        // were already read.
        if (!active || DivivBasic::Langage != language)
            return {};

        // Menu captions are read after the dialog closes with Ok, from the menu bar's items found
        // by these names, each stored under "menu:" plus the name.
        for (const QString &name : {"FichierMenu", "MenuOpen", "MenuSave", "MenuSaveAs", "FilePrtOptions",
                                    "EditMenu", "EditUndo", "EditCut", "EditCopy", "EditPaste", "EditEffacer",
                                    "EditSelectAll", "MenuTools", "MenuShowHideTools", "AideMenu", "AideHelp",
                                    "AidePreferences", "AideApropos"})
            seen.insert("menu:" + name, App()->MenuBar->findItem(name)->text());

        // The About box is opened through its menu action and closed with its Ok button, the same
        // way the preferences dialog was.
        Velantoris::AboutDlg *about = ::AboutDlg();
        runModal(
            this, [about] { return static_cast<QDialog *>(about); }, [] { return App()->_AideApropos_Action(); },
            [&] {
                seen.insert("about:title", about->windowTitle());
                // The version and the address follow the label's text.
                seen.insert("about:STVersion", about->STVersion()->text().remove(QCoreApplication::applicationVersion() + QStringLiteral(" (Build %1)").arg(VELANTORIS_BUILD_NUMBER)));
                // Removing the live address leaves only the label's own text, which matches the
                // table's "about:STLocalIP" value.
                seen.insert("about:STLocalIP", about->STLocalIP()->text().remove(App()->IPAdress));
                seen.insert("about:STUpdate", about->STUpdate()->text());
                seen.insert("about:STemailTo", about->STemailTo()->text());
                seen.insert("about:EFAbout", about->EFAbout()->toPlainText());
                seen.insert("about:PBOk", about->PBOk()->text());
            },
            [about] { return static_cast<QAbstractButton *>(about->PBOk()); }, active);

        // The save question of a changed document, answered Cancel.
        boxes.clear();
        // The document is marked changed and given text so that DoClose has something to ask
        // about; the recorder answers the question in place of the user.
        App()->SomeThingHasChanged = true;
        MW()->TA()->setPlainText(QStringLiteral("changed"));
        App()->DoClose();
        // Reset after the question so that the next look, and any later closing, does not start
        // from a changed document.
        App()->SomeThingHasChanged = false;
        // The five question places are recorded only when exactly one dialog was asked for;
        // otherwise their rows fail as not seen.
        if (boxes.dialogs.size() == 1) {
            const auto &q = boxes.dialogs.first();
            seen.insert("question:message", q.message);
            seen.insert("question:explanation", q.explanation);
            seen.insert("question:action", q.actionCaption);
            seen.insert("question:alternate", q.alternateCaption);
            seen.insert("question:cancel", q.cancelCaption);
        }
        boxes.clear();
        // The Help action's answer comes as one message box. More or fewer boxes leave "help:text"
        // unrecorded.
        App()->_AideHelp_Action();
        if (boxes.boxes.size() == 1)
            seen.insert("help:text", boxes.boxes.first().text);

        // Read after the switch, so each pointer yields the text now in place.
        const auto g = globals();
        for (auto it = g.cbegin(); it != g.cend(); ++it)
            seen.insert(it.key(), *it.value());

        // The button box was built once in initTestCase, before any switch. Its texts show whether
        // Qt buttons that already exist follow the new language.
        for (auto [name, button] : {std::pair{"qt:Yes", QDialogButtonBox::Yes}, std::pair{"qt:No", QDialogButtonBox::No},
                                    std::pair{"qt:Cancel", QDialogButtonBox::Cancel}})
            seen.insert(name, m_standardButtons->button(button)->text());
        return seen;
    }

private Q_SLOTS:
    // Starts the application as it starts for a user, then builds Qt's standard buttons only
    // afterwards, so they exist before the first switch.
    void initTestCase()
    {
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
        m_standardButtons = std::make_unique<QDialogButtonBox>(QDialogButtonBox::Yes | QDialogButtonBox::No
                                                               | QDialogButtonBox::Cancel);
    }

    // The first application of the texts at start-up made the About box, the preferences
    // dialog and the recent-files window, hidden, each at its place in the order: the About
    // box before any text (its first set-up saw a button height of 0), the preferences dialog
    // after the shared texts but before the application's own (its voice label empty).
    void windowsMadeHiddenAtStartUp()
    {
        // Nothing has switched the language yet, because this slot runs before
        // everyTextInItsPlace.
        Velantoris::AboutDlg *about = ::AboutDlg();
        QVERIFY(!about->isVisible());
        QCOMPARE(about->height(), 497);
        QCOMPARE(about->STmailName()->text(), QStringLiteral("Tobrel Brunelvast"));
        QCOMPARE(about->STemailTo()->text(), QStringLiteral("Suggestions and comments, write to:"));
        Velantoris::PrefsDlg *prefs = ::PrefsDlg();
        QVERIFY(!prefs->isVisible());
        QCOMPARE(prefs->windowTitle(), QStringLiteral("Preferences"));
        // The voice label is still empty, since the dialog took the shared texts before the
        // application's own.
        QCOMPARE(prefs->LabelVoice()->text(), QString());
        QCOMPARE(prefs->PPVoice()->currentIndex(), 0);
        QVERIFY(prefs->CBLandscape()->isChecked());
        QCOMPARE(prefs->PBCancel()->text(), QStringLiteral("Cancel"));
        // The recent-files window is checked for the same thing: made at start-up, hidden, with
        // its English title.
        QVERIFY(!::WRecents()->isVisible());
        QCOMPARE(::WRecents()->windowTitle(), QStringLiteral("Recent files"));
    }

    // Produces one row per language and place, tagged with the language's code and the place, for
    // example "de menu:FichierMenu".
    void everyTextInItsPlace_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("expected");
        // German first, so that every text has to move from the system's language.
        const char *const tags[] = {"en", "fr", "de"};
        // Rows are grouped by language, so each language's switch happens once, on its first row.
        for (int language : {2, 1, 0}) {
            for (const Text &t : Texts) {
                // Picks the table column matching the language code; tags is indexed by the same
                // code, so tags[2] is "de".
                const char *value = language == 0 ? t.english : language == 1 ? t.french : t.german;
                QTest::addRow("%s %s", tags[language], t.place)
                    << language << QString::fromUtf8(t.place) << QString::fromUtf8(value);
            }
        }
    }
    // On a language's first row the switch happens and the resulting map is cached. Every later
    // row of that language compares its place against that cached map.
    void everyTextInItsPlace()
    {
        QFETCH(int, language);
        QFETCH(QString, place);
        QFETCH(QString, expected);
        // An empty map from a failed switch is cached too, so the language is not switched again
        // on its later rows.
        if (!m_seen.contains(language))
            m_seen.insert(language, switchAndLook(language));
        const QMap<QString, QString> &seen = m_seen[language];
        QVERIFY2(!seen.isEmpty(), "the switch in the preferences dialog did not happen");
        QVERIFY2(seen.contains(place), qPrintable(place + " was not seen"));
        QCOMPARE(seen.value(place), expected);
    }

    // Every place of the table was looked at, and every global of the table is listed.
    void tableCoversEveryPlace()
    {
        // Three cached maps mean a row of every language ran, which the check below depends on.
        QCOMPARE(m_seen.size(), 3);
        QSet<QString> places;
        for (const Text &t : Texts)
            places.insert(QString::fromUtf8(t.place));
        // Each global the test reads must have a row of its own, or its text would never be
        // compared.
        for (const QString &name : globals().keys())
            QVERIFY2(places.contains(name), qPrintable(name));
        // A set collapses equal places, so matching the table's length shows that no place appears
        // in Texts twice.
        QCOMPARE(places.size(), int(std::size(Texts)));
    }
};

VELANTORIS_APP_TEST_MAIN(LanguageSwitchTest)

#include "LanguageSwitchTest.moc"
