// The menu bar: its tree as built, the two families of accessors, the shortcuts, and the
// captions of the three interface languages.
#include "app/App.h"
#include "app/MW.h"
#include "app/MainMenuBar.h"
#include "app/StartUp.h"
#include "localisation/DivivBasic.h"
#include "support/AppTestMain.h"
#include "support/MessageBoxRecorder.h"

#include <QAction>
#include <QMenu>

// The slots share one application and one menu bar, started once in initTestCase, so any slot that
// changes the bar's tree must restore it before it returns.
class MainMenuBarTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;

    // Names come in menu order and include separators, so comparing the lists checks each item's
    // name and its position; an item with no object name shows up as an empty string.
    static QStringList itemNames(QMenu *menu)
    {
        QStringList names;
        for (QAction *a : menu->actions())
            names << a->objectName();
        return names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Every slot finds the bar and window through App() and MW(), so the start-up routine has
        // to build them before the first test runs.
        Velantoris::StartUpRoutine(*App());
    }

    void singleInstanceSharedWithWindow()
    {
        QCOMPARE(MainMenuBar(), MainMenuBar());
        QCOMPARE(App()->MenuBar.data(), MainMenuBar());
        QCOMPARE(MW()->menuWidget(), static_cast<QWidget *>(MainMenuBar()));
    }

    void tree()
    {
        Velantoris::MainMenuBar *bar = MainMenuBar();
        QStringList menus;
        // The bar's own actions are the menu titles, so their object names in order give the order
        // of the top-level menus.
        for (QAction *a : bar->actions())
            menus << a->objectName();
        QCOMPARE(menus, (QStringList{"FichierMenu", "EditMenu", "MenuTools", "AideMenu"}));
        QCOMPARE(itemNames(bar->findMenu("FichierMenu")),
                 (QStringList{"MenuOpen", "MenuRecent", "MenuSave", "MenuSaveAs", "UntitledSeparator",
                              "FilePrtOptions", "MenuPrint", "FileQuit"}));
        QCOMPARE(itemNames(bar->findMenu("EditMenu")),
                 (QStringList{"EditUndo", "UntitledMenu1", "EditCut", "EditCopy", "EditPaste", "EditEffacer",
                              "UntitledMenu0", "EditSelectAll", "MenuTextSize"}));
        QCOMPARE(itemNames(bar->findMenu("MenuTools")), (QStringList{"MenuShowHideTools"}));
        QCOMPARE(itemNames(bar->findMenu("AideMenu")),
                 (QStringList{"AideHelp", "AidePreferences", "UntitledSeparator0", "AideApropos",
                              "MenuCheckUpdate"}));
        // Separators are named like other items, so findItem reaches them too; the name is passed
        // as the failure message to show which one failed.
        for (const char *sep : {"UntitledSeparator", "UntitledMenu1", "UntitledMenu0", "UntitledSeparator0"})
            QVERIFY2(bar->findItem(sep)->isSeparator(), sep);
    }

    // An empty shortcut string becomes an empty QKeySequence, so those rows check that the item
    // has no shortcut at all.
    void shortcuts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortcut");
        QTest::newRow("open") << "MenuOpen" << "Ctrl+O";
        QTest::newRow("recent") << "MenuRecent" << "";
        QTest::newRow("save") << "MenuSave" << "Ctrl+S";
        QTest::newRow("save as") << "MenuSaveAs" << "Ctrl+Shift+S";
        QTest::newRow("page setup") << "FilePrtOptions" << "";
        QTest::newRow("print") << "MenuPrint" << "Ctrl+P";
        QTest::newRow("quit") << "FileQuit" << "Ctrl+Q";
        QTest::newRow("undo") << "EditUndo" << "Ctrl+Z";
        QTest::newRow("cut") << "EditCut" << "Ctrl+X";
        QTest::newRow("copy") << "EditCopy" << "Ctrl+C";
        QTest::newRow("paste") << "EditPaste" << "Ctrl+V";
        QTest::newRow("clear") << "EditEffacer" << "";
        QTest::newRow("select all") << "EditSelectAll" << "Ctrl+A";
        QTest::newRow("text size") << "MenuTextSize" << "";
        QTest::newRow("help") << "AideHelp" << "Ctrl+H";
        QTest::newRow("preferences") << "AidePreferences" << "Ctrl+,";
        QTest::newRow("about") << "AideApropos" << "Ctrl+:";
        QTest::newRow("update") << "MenuCheckUpdate" << "Ctrl+;";
    }
    void shortcuts()
    {
        QFETCH(QString, name);
        QFETCH(QString, shortcut);
        // Both sides are key sequences, so "Ctrl+O" is compared as keys rather than as text.
        QCOMPARE(MainMenuBar()->findItem(name)->shortcut(), QKeySequence(shortcut));
    }

    void bothFamiliesFindTheSameItems()
    {
        Velantoris::MW *w = MW();
        // Each pair holds the free accessor and the window's accessor for the same item.
        const QList<std::pair<QAction *, QAction *>> pairs = {
            {FichierMenu(), w->FichierMenu()}, {MenuOpen(), w->MenuOpen()}, {MenuRecent(), w->MenuRecent()},
            {MenuSave(), w->MenuSave()}, {MenuSaveAs(), w->MenuSaveAs()},
            {FilePrtOptions(), w->FilePrtOptions()}, {EditMenu(), w->EditMenu()}, {EditUndo(), w->EditUndo()},
            {EditCut(), w->EditCut()}, {EditCopy(), w->EditCopy()}, {EditPaste(), w->EditPaste()},
            {EditEffacer(), w->EditEffacer()}, {EditSelectAll(), w->EditSelectAll()},
            {MenuTools(), w->MenuTools()}, {MenuShowHideTools(), w->MenuShowHideTools()},
            {AideMenu(), w->AideMenu()}, {AideHelp(), w->AideHelp()}, {AidePreferences(), w->AidePreferences()},
            {AideApropos(), w->AideApropos()}, {MenuCheckUpdate(), w->MenuCheckUpdate()},
        };
        for (const auto &[global, own] : pairs) {
            // The null check has to come first: two missing items would both be null and would
            // still compare equal.
            QVERIFY(global);
            QCOMPARE(global, own);
        }
        // Items only the window's family reaches.
        for (QAction *a : {w->UntitledSeparator(), w->MenuPrint(), w->FileQuit(), w->UntitledMenu1(),
                           w->UntitledMenu0(), w->MenuTextSize(), w->UntitledSeparator0()})
            QVERIFY(a);
    }

    void captionsFollowTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("captions"); // in the order of the list in the test
        // Each row's captions line up one to one with the items list in the test. "Imprimer",
        // "Quitter" and "Taille du texte" are expected unchanged in every language, so a
        // translation of those three items would fail the English and German rows.
        QTest::newRow("English") << 0
            << QStringList{"File", "Open", "Save", "Save As", "Printer options...", "Imprimer", "Quitter",
                           "Edit", "Undo", "Cut", "Copy", "Paste", "Clear", "Select All", "Taille du texte",
                           "Tools", "Show tools", "Help", "Velantoris help...", "Preferences...",
                           "About Velantoris..."};
        QTest::newRow("French") << 1
            << QStringList{"&Fichier", "Ouvrir", "Sauvegarder", "Sauvegarder Sous", "Mise en page...",
                           "Imprimer", "Quitter", "Édition", "Annuler", "Couper", "Copier", "Coller", "Effacer",
                           "Tout Sélectionner", "Taille du texte", "Outils", "Montrer les outils", "Aide",
                           "Aide de Velantoris...", "Préférences...", "À propos de Velantoris..."};
        QTest::newRow("German") << 2
            << QStringList{"Ablage", "Öffnen", "Speichern", "speichern unter", "Papierformat ...", "Imprimer",
                           "Quitter", "Bearbeiten", "Widerrufen", "Ausschneiden", "Kopieren", "Einsetzen",
                           "Löschen", "Alles auswählen", "Taille du texte", "Werkzeuge",
                           "Werkzeugepalette einblenden", "Hilfe", "Hilfe Velantoris...", "Einstellungen ...",
                           "Über Velantoris..."};
    }
    void captionsFollowTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QStringList, captions);
        // The language takes effect only once SetLangage runs. The same actions are then read
        // again, so the captions change on the existing items. The last row leaves German set for
        // any test that follows.
        DivivBasic::Langage = language;
        DivivBasic::SetLangage();
        Velantoris::MW *w = MW();
        const QList<QAction *> items = {
            w->FichierMenu(), w->MenuOpen(), w->MenuSave(), w->MenuSaveAs(), w->FilePrtOptions(),
            w->MenuPrint(), w->FileQuit(), w->EditMenu(), w->EditUndo(), w->EditCut(), w->EditCopy(),
            w->EditPaste(), w->EditEffacer(), w->EditSelectAll(), w->MenuTextSize(), w->MenuTools(),
            w->MenuShowHideTools(), w->AideMenu(), w->AideHelp(), w->AidePreferences(), w->AideApropos()};
        QStringList actual;
        for (QAction *a : items)
            actual << a->text();
        QCOMPARE(actual, captions);
    }

    void missingItemGivesNil()
    {
        QAction *removed = MainMenuBar()->findItem("MenuShowHideTools");
        QMenu *tools = MainMenuBar()->findMenu("MenuTools");
        // The item is both taken out of the menu and stripped of its parent, and both accessors
        // are then expected to return null.
        tools->removeAction(removed);
        removed->setParent(nullptr);
        QCOMPARE(MenuShowHideTools(), nullptr);
        QCOMPARE(MW()->MenuShowHideTools(), nullptr);
        // Put back for the tests that follow.
        removed->setParent(tools);
        // Tools held only this item, so appending it puts the menu back exactly as the tree test
        // expects it.
        tools->addAction(removed);
        QCOMPARE(MenuShowHideTools(), removed);
    }
};

VELANTORIS_APP_TEST_MAIN(MainMenuBarTest)
#include "MainMenuBarTest.moc"
