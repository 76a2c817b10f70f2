// The interface language: the texts and menu captions of each language, what a language
// other than 0, 1 or 2 changes, and how a missing menu item stops the routine.
#include "localisation/DivivBasic.h"

#include "app/App.h"
#include "app/DivivMabo.h"
#include "app/MainMenuBar.h"
#include "platform/system/Exceptions.h"

#include <QAction>
#include <QMap>
#include <QTest>

namespace {

// Every text that depends on the language, by the name of its global.
QMap<QString, QString *> textGlobals()
{
// G pairs a global's bare identifier, as a string, with its address. For example, G(DivivBasic,
// StrOk) gives {"StrOk", &DivivBasic::StrOk}. The map holds pointers, not copies, so reading
// through it always shows the global's current text.
#define G(ns, name) {QStringLiteral(#name), &ns::name}
    // The map is keyed by name alone, without the namespace. If a name appeared under both
    // DivivBasic and DivivMabo, the later entry would replace the earlier one and only one global
    // would be checked.
    return {
        G(DivivBasic, AboutDlgTitle), G(DivivBasic, PrefsDlgTitle), G(DivivBasic, STLangageText),
        G(DivivBasic, AutomaticLangage), G(DivivBasic, EnglishLangage), G(DivivBasic, FrenchLangage),
        G(DivivBasic, GermanLangage), G(DivivBasic, STVersionText), G(DivivBasic, STLocalIPText),
        G(DivivBasic, STUpdateText), G(DivivBasic, STOrientationText),
        G(DivivBasic, CBOrientationPortrait), G(DivivBasic, CBOrientationLandscape),
        G(DivivBasic, AboutStr), G(DivivBasic, StrDestDoesNotExistError),
        G(DivivBasic, StrFileNotFound), G(DivivBasic, StrAccessDenied),
        G(DivivBasic, StrNotEnoughMemory), G(DivivBasic, StrFileInUse), G(DivivBasic, StrInvalidName),
        G(DivivBasic, Warning), G(DivivBasic, ReadFileError), G(DivivBasic, UnKnownError),
        G(DivivBasic, StrOk), G(DivivBasic, StrCancel), G(DivivBasic, LastWarningBeforeLiving),
        G(DivivBasic, StrWelcome), G(DivivBasic, StrToStart), G(DivivBasic, StrSave),
        G(DivivBasic, StrNoSave), G(DivivBasic, StrNoSaveWarning), G(DivivBasic, StrNoHelp),
        G(DivivBasic, StrIOError), G(DivivBasic, StrVeryBadError),
        G(DivivBasic, GBScalingCaption), G(DivivBasic, STAskLenghtText), G(DivivBasic, MMUnits),
        G(DivivBasic, InchesUnits), G(DivivBasic, InMMUnits), G(DivivBasic, InInchesUnits),
        G(DivivBasic, UnableToOpenFile), G(DivivBasic, LookFileOnTheWeb),
        G(DivivBasic, WriteFileError), G(DivivBasic, StrYes), G(DivivBasic, StrNo),
        G(DivivBasic, StrAbort), G(DivivBasic, StrRetry), G(DivivBasic, StrIgnore),
        G(DivivBasic, StrEditNumMax), G(DivivBasic, StrEditNumMin), G(DivivBasic, ToolsTitle),
        G(DivivBasic, StrFonte),
        G(DivivMabo, StrVoiceChoice), G(DivivMabo, StrGiveSaveName), G(DivivMabo, StrSoundVolume),
        G(DivivMabo, StrHello), G(DivivMabo, StrSaveText), G(DivivMabo, StrTextSize),
        G(DivivMabo, StrHasNoVoices), G(DivivMabo, StrLectureOn),
    };
#undef G
}

// The menu items whose captions the language routines set.
const QStringList captionedItems = {
    QStringLiteral("FichierMenu"), QStringLiteral("FilePrtOptions"), QStringLiteral("EditMenu"),
    QStringLiteral("EditUndo"), QStringLiteral("EditCut"), QStringLiteral("EditCopy"),
    QStringLiteral("EditPaste"), QStringLiteral("EditEffacer"), QStringLiteral("EditSelectAll"),
    QStringLiteral("AideMenu"), QStringLiteral("MenuTools"), QStringLiteral("AideApropos"),
    QStringLiteral("AidePreferences"), QStringLiteral("AideHelp"),
    QStringLiteral("MenuShowHideTools"), QStringLiteral("MenuSave"), QStringLiteral("MenuSaveAs"),
    QStringLiteral("MenuOpen"),
};

// Items that keep the menu bar's own caption in every language.
const QStringList untouchedItems = {
    QStringLiteral("MenuPrint"), QStringLiteral("FileQuit"), QStringLiteral("MenuTextSize"),
};

// The lookup goes by object name through the menu bar that initTestCase stores in App()->MenuBar,
// so it must not run before initTestCase. Renaming an action, as HiddenItem does, makes this
// lookup miss.
QAction *item(const QString &name)
{
    return App()->MenuBar->findItem(name);
}

// A text global or a menu caption, by name.
QString valueOf(const QString &name)
{
    // Menu names are tried before the globals, so a name that is a menu item reads the action's
    // caption.
    if (captionedItems.contains(name) || untouchedItems.contains(name))
        return notNil(item(name))->text();
    // The map is rebuilt on every call. That costs a little, but the pointers it holds always lead
    // to the live globals.
    const auto globals = textGlobals();
    // A name that is neither a menu item nor a global ends the whole run through qFatal, not just
    // the current row. A misspelt name in any data table therefore stops every later test.
    if (!globals.contains(name))
        qFatal("no such text: %s", qPrintable(name));
    return *globals.value(name);
}

// Every language-dependent text and caption, by name.
QMap<QString, QString> snapshot()
{
    // The globals and the menu names go into one map. Comparing two snapshots with QCOMPARE checks
    // every key and every value, so a single changed text or caption makes them differ.
    QMap<QString, QString> s;
    const auto globals = textGlobals();
    for (auto it = globals.cbegin(); it != globals.cend(); ++it)
        s.insert(it.key(), *it.value());
    // Both menu lists are walked, so the untouched items are captured too. This lets the tests
    // show that those items keep the menu bar's own caption.
    for (const QString &name : captionedItems + untouchedItems)
        s.insert(name, valueOf(name));
    return s;
}

// SetLangage reads the global Langage, so the global must be set before the call. The tests that
// expect an exception set Langage by hand instead, so that SetLangage runs only inside the
// exception check.
void applyLangage(qint32 langage)
{
    DivivBasic::Langage = langage;
    DivivBasic::SetLangage();
}

// The site root that the endpoints are built on.
QString siteRoot()
{
    // The site URL is expected to end in "/index.html", which the first-run test checks. chop
    // removes that many characters (11) from the end, leaving the root with no trailing slash.
    QString root = DivivBasic::KetvoSiteURL;
    root.chop(QStringLiteral("/index.html").size());
    return root;
}

// Renames a menu item for the life of the object, so that its accessor finds nothing.
class HiddenItem {
public:
    // The constructor renames the action to "hidden-" plus its name, so item(name) finds nothing
    // while this object lives. The destructor puts the old name back, and it does so even when a
    // failed QCOMPARE returns early from the test, so later tests find the item again.
    explicit HiddenItem(const QString &name) : m_item(notNil(item(name))), m_name(name)
    {
        m_item->setObjectName(QStringLiteral("hidden-") + name);
    }
    ~HiddenItem() { m_item->setObjectName(m_name); }

private:
    // The action is only pointed to and never deleted here.
    QAction *m_item;
    QString m_name;
};

} // namespace

// The slots run in declaration order and share the global language state. That order is why
// otherLanguageOnFirstRun can see the texts before any valid language has ever been applied.
class DivivBasicTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // These run before any language is applied: they see the first runs.
    void otherLanguageOnFirstRun_data();
    void otherLanguageOnFirstRun();
    void languageTexts_data();
    void languageTexts();
    void helpFileNamesDoNotPileUp_data();
    void helpFileNamesDoNotPileUp();
    void otherLanguageKeepsTexts_data();
    void otherLanguageKeepsTexts();
    void switchingLanguagesBack_data();
    void switchingLanguagesBack();
    void missingMenuItemStopsSetLangage_data();
    void missingMenuItemStopsSetLangage();
    void missingMenuItemStopsSetMaboLangage();
    void maboLangageOtherValueChangesNothing();

private:
    // The captions are recorded once, before any language routine runs. They are the reference for
    // items that an out-of-range language, or an untouched item, must leave alone.
    QMap<QString, QString> m_barCaptions; // the captions the menu bar starts with
};

// The menu bar must be stored first, because every valueOf call on a menu name looks items up
// through App()->MenuBar.
void DivivBasicTest::initTestCase()
{
    App()->MenuBar = MainMenuBar();
    for (const QString &name : captionedItems + untouchedItems)
        m_barCaptions.insert(name, valueOf(name));
}

// The rows cover values on both sides of the valid range 0 to 2: one above it and two below it.
void DivivBasicTest::otherLanguageOnFirstRun_data()
{
    QTest::addColumn<int>("langage");
    QTest::newRow("3") << 3;
    QTest::newRow("-1") << -1;
    QTest::newRow("-2") << -2;
}

// No language has been applied yet, so texts that are still empty show that an out-of-range value
// sets no text. The captions stay equal to the bar's own.
void DivivBasicTest::otherLanguageOnFirstRun()
{
    QFETCH(int, langage);
    applyLangage(langage);

    const auto texts = textGlobals();
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        QVERIFY2(it.value()->isEmpty(), qPrintable(it.key()));
    for (auto it = m_barCaptions.cbegin(); it != m_barCaptions.cend(); ++it)
        QCOMPARE(valueOf(it.key()), it.value());

    // The button codes (1 to 7) and the two heights are expected to be set even though no language
    // was chosen.
    QCOMPARE(DivivBasic::OKPressed, 1);
    QCOMPARE(DivivBasic::CancelPressed, 2);
    QCOMPARE(DivivBasic::AbortPressed, 3);
    QCOMPARE(DivivBasic::RetryPressed, 4);
    QCOMPARE(DivivBasic::IgnorePressed, 5);
    QCOMPARE(DivivBasic::YesPressed, 6);
    QCOMPARE(DivivBasic::NoPressed, 7);
    QCOMPARE(DivivBasic::PBHeight, 20);
    QCOMPARE(DivivBasic::ProgBarHeight, 20);

    // The endpoints are set whatever the language.
    QVERIFY(DivivBasic::KetvoSiteURL.startsWith(QStringLiteral("https://")));
    QVERIFY(DivivBasic::KetvoSiteURL.endsWith(QStringLiteral("/index.html")));
    QVERIFY(!siteRoot().endsWith(QLatin1Char('/')));
    QVERIFY(DivivBasic::KetvoSiteMail.startsWith(QStringLiteral("mailto:")));
    QVERIFY(DivivBasic::KetvoSiteMail.contains(QLatin1Char('@')));
    QCOMPARE(DivivBasic::WebFolder, QStringLiteral("Velantoris"));
    QCOMPARE(DivivBasic::HelpFileName, QStringLiteral("MacHelp"));
    // The expected help path is the root followed by "/Contents/Velantoris/MacHelp", with no
    // language suffix, because the language is out of range.
    QCOMPARE(DivivBasic::URLHelpFileName, siteRoot() + QStringLiteral("/Contents/Velantoris/MacHelp"));
    QVERIFY(!DivivBasic::STCopyrightText.isEmpty());
    QVERIFY(!DivivBasic::STCopyrightText.contains(QLatin1Char('\n')));
}

void DivivBasicTest::languageTexts_data()
{
    QTest::addColumn<int>("langage");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // The language indexes tags, so only 0, 1 or 2 may be passed. For example, row(1, "Warning",
    // ...) produces a row tagged "fr Warning".
    const auto row = [](int langage, const char *name, const QString &expected) {
        static const char *const tags[] = {"en", "fr", "de"};
        QTest::addRow("%s %s", tags[langage], name) << langage << QString::fromLatin1(name) << expected;
    };

    // English.
    row(0, "FichierMenu", "File");
    row(0, "FilePrtOptions", "Printer options...");
    row(0, "EditSelectAll", "Select All");
    row(0, "AideApropos", "About Velantoris...");
    row(0, "AideHelp", "Velantoris help...");
    row(0, "MenuSave", "Save");
    row(0, "MenuOpen", "Open");
    // The comparison is exact, so trailing spaces in the expected strings, such as the one in
    // "About ", must match.
    row(0, "AboutDlgTitle", "About ");
    row(0, "STVersionText", "Version ");
    row(0, "STLocalIPText", "Local IP adress");
    row(0, "AboutStr",
        "     Velantoris is a program that reads the text in place.\n"
        "     Type F1 for access to the help file.\n"
        "     Modification date: March 25, 2016\n"
        "           Creation date: December 19, 2012");
    row(0, "Warning", "Warning");
    row(0, "StrIOError", "Error Read/Write. file: ");
    row(0, "UnKnownError", "Unknown error I/O ");
    row(0, "StrFileNotFound", "File not found.");
    row(0, "StrOk", "Ok");
    row(0, "StrCancel", "Cancel");
    // The English text is expected to use the typographic apostrophe U+2019, whereas the warning
    // text below uses a plain ASCII apostrophe.
    row(0, "StrNoSave", QStringLiteral("Don\u2019t Save"));
    row(0, "StrNoSaveWarning", "If you don't save, your changes will be lost.");
    row(0, "StrWelcome", "Wellcome in");
    row(0, "UnableToOpenFile", "Unable to find file ");
    row(0, "StrVeryBadError", "You are the victim of a near fatal mistake...");
    row(0, "StrHello", "Hello Tobrel !");
    row(0, "StrLectureOn", "Now Playing.");

    // French.
    row(1, "FichierMenu", "&Fichier");
    row(1, "EditMenu", QStringLiteral("Édition"));
    row(1, "AideApropos", QStringLiteral("À propos de Velantoris..."));
    row(1, "AidePreferences", QStringLiteral("Préférences..."));
    row(1, "MenuSaveAs", "Sauvegarder Sous");
    row(1, "MenuOpen", "Ouvrir");
    row(1, "STVersionText", "Version ");
    row(1, "AutomaticLangage", "Automatique");
    row(1, "FrenchLangage", QStringLiteral("Français"));
    row(1, "AboutStr",
        QStringLiteral("     Velantoris est un programme qui lit le texte en place.\n"
                       "     Tapez F1 fpour accéder au fichier d'aide.\n"
                       "     Date de modification: 25 mars 2016\n"
                       "            Date de création: 19 décembre 2012"));
    row(1, "Warning", "Attention");
    row(1, "StrIOError", "Erreur Lecture/Ecriture. Fichier: ");
    row(1, "UnKnownError", "Erreur inconnue E/S ");
    row(1, "StrInvalidName", QStringLiteral("Nom incorrect ou le fichier existe déjà."));
    row(1, "StrOk", "Ok");
    row(1, "StrCancel", "Annuler");
    row(1, "StrNoSave", "Ne pas enregistrer");
    row(1, "LastWarningBeforeLiving", "Voulez-vous enregistrer vos modifications ?");
    row(1, "StrSaveText", "Savegarde du texte");
    row(1, "StrTextSize", QStringLiteral("Taille des caractères"));

    // German.
    row(2, "FichierMenu", "Ablage");
    row(2, "FilePrtOptions", "Papierformat ...");
    row(2, "AideApropos", QStringLiteral("Über Velantoris..."));
    row(2, "MenuShowHideTools", "Werkzeugepalette einblenden");
    row(2, "MenuSaveAs", "speichern unter");
    row(2, "MenuOpen", QStringLiteral("Öffnen"));
    row(2, "STVersionText", "Version");
    row(2, "AboutStr",
        QStringLiteral("   Velantoris ist ein Programm, das den Text anstelle liest.\n"
                       "   Geben Sie F1 für Zugriff in der Hilfe.\n"
                       "\n"
                       "   Datum der Änderung: 25. März 2016\n"
                       "         Erstellungsdatum: 19. Dezember 2012"));
    row(2, "UnKnownError", "Unbekannter Fehler I / O");
    row(2, "UnableToOpenFile", "Datei nicht gefunden");
    row(2, "StrOk", "Ok");
    row(2, "StrCancel", "Abbrechen");
    row(2, "StrAbort", "Abbrechen");
    row(2, "ToolsTitle", "WK");
    row(2, "StrEditNumMax", "Dieser Wert muss mindestens");
    row(2, "StrTextSize", QStringLiteral("Schriftgröße"));
    row(2, "StrHasNoVoices", "Leider Ihr System hat keine Stimme Tools.");
}

// Each row applies its own language again, so a row never depends on the language the previous row
// left behind.
void DivivBasicTest::languageTexts()
{
    QFETCH(int, langage);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    applyLangage(langage);
    QCOMPARE(valueOf(name), expected);
}

void DivivBasicTest::helpFileNamesDoNotPileUp_data()
{
    QTest::addColumn<int>("langage");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("en") << 0 << "English.pdf";
    QTest::newRow("fr") << 1 << "French.pdf";
    QTest::newRow("de") << 2 << "German.pdf";
}

// (langage + 1) % 3 picks a different language first: 1, 2 or 0 for rows 0, 1 and 2. Applying the
// wanted language twice afterwards must still leave exactly one file-name suffix. For English the
// result must be "MacHelpVelantorisEnglish.pdf", not a name with the suffix repeated.
void DivivBasicTest::helpFileNamesDoNotPileUp()
{
    QFETCH(int, langage);
    QFETCH(QString, fileName);
    applyLangage((langage + 1) % 3); // another language first
    applyLangage(langage);
    applyLangage(langage);
    QCOMPARE(DivivBasic::HelpFileName, QStringLiteral("MacHelpVelantoris") + fileName);
    QCOMPARE(DivivBasic::URLHelpFileName,
             siteRoot() + QStringLiteral("/Contents/Velantoris/MacHelpVelantoris") + fileName);
}

void DivivBasicTest::otherLanguageKeepsTexts_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("other");
    QTest::newRow("en then 3") << 0 << 3;
    QTest::newRow("de then -1") << 2 << -1;
}

// YesPressed is zeroed to mark whether the shared part of SetLangage runs. After an out-of-range
// language it must be 6 again, while every text and caption stays as the snapshot had it.
void DivivBasicTest::otherLanguageKeepsTexts()
{
    QFETCH(int, before);
    QFETCH(int, other);
    applyLangage(before);
    const auto texts = snapshot();
    DivivBasic::YesPressed = 0;
    applyLangage(other);
    QCOMPARE(snapshot(), texts);
    QCOMPARE(DivivBasic::YesPressed, 6);
    // The help file names lose the language's suffix: only the head ran.
    QCOMPARE(DivivBasic::HelpFileName, QStringLiteral("MacHelp"));
}

void DivivBasicTest::switchingLanguagesBack_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    // The texts that are the same in both languages; every other one must change.
    QTest::addColumn<QStringList>("shared");
    // These are the texts that are the same in every pair tested: the untouched menu items plus
    // three texts. Each row adds whatever its own pair also shares.
    const QStringList always = untouchedItems + QStringList{"StrOk", "MMUnits", "CBOrientationPortrait"};
    QTest::newRow("en fr en") << 0 << 1 << always + QStringList{"STVersionText"};
    QTest::newRow("en de en") << 0 << 2 << always + QStringList{"InMMUnits", "InInchesUnits"};
    QTest::newRow("fr de fr") << 1 << 2 << always;
    QTest::newRow("de fr de") << 2 << 1 << always;
}

// Going first, then second, then first again must restore the first snapshot exactly. Every text
// must be non-empty in the first language, and any text not listed as shared must differ between
// the two languages.
void DivivBasicTest::switchingLanguagesBack()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QStringList, shared);
    applyLangage(first);
    const auto firstTexts = snapshot();
    applyLangage(second);
    const auto secondTexts = snapshot();
    applyLangage(first);
    QCOMPARE(snapshot(), firstTexts);

    for (auto it = firstTexts.cbegin(); it != firstTexts.cend(); ++it) {
        QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
        if (shared.contains(it.key()))
            QCOMPARE(secondTexts.value(it.key()), it.value());
        else
            QVERIFY2(secondTexts.value(it.key()) != it.value(), qPrintable(it.key()));
    }
    for (const QString &name : untouchedItems)
        QCOMPARE(valueOf(name), m_barCaptions.value(name));
}

void DivivBasicTest::missingMenuItemStopsSetLangage_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QStringList>("changed");   // set before the missing item
    QTest::addColumn<QStringList>("unchanged"); // after it
    QTest::newRow("EditCut") << "EditCut"
                             << QStringList{"FichierMenu", "EditMenu", "EditUndo"}
                             << QStringList{"EditCopy", "AideMenu", "AboutDlgTitle", "StrCancel",
                                            "StrVeryBadError", "MenuSave", "StrHello"};
    QTest::newRow("AideApropos") << "AideApropos"
                                 << QStringList{"AideMenu", "AboutDlgTitle", "MenuTools"}
                                 << QStringList{"AidePreferences", "PrefsDlgTitle", "Warning",
                                                "MenuOpen", "StrLectureOn"};
}

// French and then English are applied to capture both snapshots, so English is current when the
// missing item is hidden. The data lists depend on the order in which SetLangage sets things:
// texts set before the missing item must read French, and texts after it must still read English.
void DivivBasicTest::missingMenuItemStopsSetLangage()
{
    QFETCH(QString, missing);
    QFETCH(QStringList, changed);
    QFETCH(QStringList, unchanged);
    applyLangage(1);
    const auto french = snapshot();
    applyLangage(0);
    const auto english = snapshot();

    // The item stays hidden until the end of this function, when the destructor restores its name.
    HiddenItem hidden(missing);
    DivivBasic::YesPressed = 0;
    DivivBasic::Langage = 1;
    // SetLangage is expected to throw NilObjectException when a menu item it names cannot be
    // found, ending the routine at that point.
    QVERIFY_THROWS_EXCEPTION(NilObjectException, DivivBasic::SetLangage());
    for (const QString &name : changed)
        QCOMPARE(valueOf(name), french.value(name));
    for (const QString &name : unchanged)
        QCOMPARE(valueOf(name), english.value(name));
    // The tail did not run.
    QCOMPARE(DivivBasic::YesPressed, 0);
}

// English is applied first, then German is set directly with MenuOpen hidden. The test expects
// SetMaboLangage to throw after setting MenuSave, MenuSaveAs, StrVoiceChoice and StrGiveSaveName
// to German. StrSoundVolume and StrLectureOn must keep the values the English run left, so those
// two are set only after MenuOpen.
void DivivBasicTest::missingMenuItemStopsSetMaboLangage()
{
    applyLangage(0);
    HiddenItem hidden(QStringLiteral("MenuOpen"));
    DivivBasic::Langage = 2;
    QVERIFY_THROWS_EXCEPTION(NilObjectException, DivivMabo::SetMaboLangage());
    QCOMPARE(valueOf("MenuSave"), QStringLiteral("Speichern"));
    QCOMPARE(valueOf("MenuSaveAs"), QStringLiteral("speichern unter"));
    QCOMPARE(DivivMabo::StrVoiceChoice, QStringLiteral("Stimme"));
    QCOMPARE(DivivMabo::StrGiveSaveName, QStringLiteral("Nennen Sie die Backup-Datei"));
    QCOMPARE(DivivMabo::StrSoundVolume, QStringLiteral("Sound volume"));
    QCOMPARE(DivivMabo::StrLectureOn, QStringLiteral("Now Playing."));
}

// The value 7 is outside the range, and SetMaboLangage is called alone with the French texts in
// place. Every text and caption is expected to come out identical to the snapshot.
void DivivBasicTest::maboLangageOtherValueChangesNothing()
{
    applyLangage(1);
    const auto texts = snapshot();
    DivivBasic::Langage = 7;
    DivivMabo::SetMaboLangage();
    QCOMPARE(snapshot(), texts);
}

int main(int argc, char **argv)
{
    // The application object is built before qExec, so App() and its menu bar can be reached from
    // initTestCase.
    Velantoris::App app(argc, argv);
    DivivBasicTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DivivBasicTest.moc"
