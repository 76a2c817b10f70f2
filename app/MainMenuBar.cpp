/*
 * Builds the application's menu bar of four menus and finds their items by name. The free function
 * MainMenuBar() creates the bar on first use and runs Constructor, which appends File, Edit, Tools
 * and Help in that order. appendMenu and appendItem give every menu, menu action and item an
 * object name, and findItem looks those names up with findChild. The global accessors made by the
 * macro search the bar held by the application object, not the one kept here.
 */
#include "app/MainMenuBar.h"

#include "app/App.h"
#include "localisation/LanguageTexts.h"
#include "platform/system/Exceptions.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

namespace {
// Becomes null when the bar is deleted, so the next MainMenuBar() call builds a new one.
QPointer<Velantoris::MainMenuBar> theBar;

// The items' shortcuts are written with Cmd, the command key: "Cmd+Shift+S" is Ctrl+Shift+S.
QKeySequence shortcutFrom(const QString &text)
{
    // "Cmd+Shift+S" becomes "Ctrl+Shift+S", which Qt maps to the command key on macOS; an empty
    // text gives an empty sequence, so the item has no shortcut.
    QString s = text;
    s.replace(QStringLiteral("Cmd+"), QStringLiteral("Ctrl+"));
    return QKeySequence::fromString(s, QKeySequence::PortableText);
}
} // namespace

namespace Velantoris {

MainMenuBar::MainMenuBar()
    : QMenuBar(nullptr)
{
    // The bar is drawn inside the window instead of being handed to the platform's global menu
    // bar.
    setNativeMenuBar(false);
}

void MainMenuBar::Constructor()
{
    // Menus appear left to right in call order.
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
}

QMenu *MainMenuBar::appendMenu(const QString &name, const QString &caption)
{
    // The bar owns the menu. Naming the menu action too lets findItem, which only matches
    // QActions, find the menu by name, and findMenu reach the menu through it.
    auto *menu = new QMenu(caption, this);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    addMenu(menu);
    return menu;
}

QAction *MainMenuBar::appendItem(QMenu *menu, const QString &name, const QString &caption,
                                 const QString &shortcut, bool separator)
{
    // Parented to its menu, itself a child of the bar, so the recursive findChild in findItem
    // reaches it.
    auto *item = new QAction(caption, menu);
    item->setObjectName(name);
    if (separator) {
        // The caption "-" makes a separator line; the style would print it beside the line.
        item->setSeparator(true);
        item->setText(QString());
    } else {
        // Only real items get a shortcut; separators keep none.
        item->setShortcut(shortcutFrom(shortcut));
    }
    menu->addAction(item);
    return item;
}

void MainMenuBar::Untitled0()
{
    QMenu *m = appendMenu(QStringLiteral("FichierMenu"), QStringLiteral("&Fichier"));
    appendItem(m, QStringLiteral("MenuOpen"), QStringLiteral("Open"), QStringLiteral("Cmd+O"));
    appendItem(m, QStringLiteral("MenuRecent"), QStringLiteral("Sans_titre"), QString());
    appendItem(m, QStringLiteral("MenuSave"), QStringLiteral("Sauvegarder"), QStringLiteral("Cmd+S"));
    appendItem(m, QStringLiteral("MenuSaveAs"), QStringLiteral("Save As"), QStringLiteral("Cmd+Shift+S"));
    appendItem(m, QStringLiteral("UntitledSeparator"), QStringLiteral("-"), QString(), true);
    appendItem(m, QStringLiteral("FilePrtOptions"), QStringLiteral("Mise en page..."), QString());
    appendItem(m, QStringLiteral("MenuPrint"), LanguageTexts::MenuPrintCaption, QStringLiteral("Cmd+P"));
    QAction *quit = appendItem(m, QStringLiteral("FileQuit"), LanguageTexts::FileQuitCaption, QStringLiteral("Cmd+Q"));
    quit->setMenuRole(QAction::QuitRole);
}

void MainMenuBar::Untitled1()
{
    QMenu *m = appendMenu(QStringLiteral("EditMenu"), QStringLiteral("Édition"));
    appendItem(m, QStringLiteral("EditUndo"), QStringLiteral("Annuler"), QStringLiteral("Cmd+Z"));
    appendItem(m, QStringLiteral("UntitledMenu1"), QStringLiteral("-"), QString(), true);
    appendItem(m, QStringLiteral("EditCut"), QStringLiteral("Couper"), QStringLiteral("Cmd+X"));
    appendItem(m, QStringLiteral("EditCopy"), QStringLiteral("&Copier"), QStringLiteral("Cmd+C"));
    appendItem(m, QStringLiteral("EditPaste"), QStringLiteral("Coller"), QStringLiteral("Cmd+V"));
    appendItem(m, QStringLiteral("EditEffacer"), QStringLiteral("Effacer"), QString());
    appendItem(m, QStringLiteral("UntitledMenu0"), QStringLiteral("-"), QString(), true);
    appendItem(m, QStringLiteral("EditSelectAll"), QStringLiteral("Tout Sélectionner"), QStringLiteral("Cmd+A"));
    appendItem(m, QStringLiteral("MenuTextSize"), LanguageTexts::MenuTextSizeCaption, QString());
}

void MainMenuBar::Untitled2()
{
    QMenu *m = appendMenu(QStringLiteral("MenuTools"), QStringLiteral("Tools"));
    appendItem(m, QStringLiteral("MenuShowHideTools"), QStringLiteral("Show tools"), QString());
}

void MainMenuBar::Untitled3()
{
    QMenu *m = appendMenu(QStringLiteral("AideMenu"), QStringLiteral("Aide"));
    appendItem(m, QStringLiteral("AideHelp"), QStringLiteral("Aide de Morvatelquin..."), QStringLiteral("Cmd+H"));
    QAction *prefs = appendItem(m, QStringLiteral("AidePreferences"), QStringLiteral("Préférences..."),
                                QStringLiteral("Cmd+,"));
    prefs->setMenuRole(QAction::PreferencesRole);
    appendItem(m, QStringLiteral("UntitledSeparator0"), QStringLiteral("-"), QString(), true);
    QAction *about = appendItem(m, QStringLiteral("AideApropos"), QStringLiteral("À propos..."), QStringLiteral("Cmd+:"));
    about->setMenuRole(QAction::ApplicationSpecificRole);
    QAction *update = appendItem(m, QStringLiteral("MenuCheckUpdate"), QStringLiteral("Check Update"),
                                 QStringLiteral("Cmd+;"));
    update->setMenuRole(QAction::ApplicationSpecificRole);
}

QAction *MainMenuBar::findItem(const QString &name) const
{
    // findChild searches recursively, so items inside menus are found as well as menu actions.
    return findChild<QAction *>(name);
}

QMenu *MainMenuBar::findMenu(const QString &name) const
{
    QAction *item = findItem(name);
    // The name of a plain item gives an action without a menu, hence nullptr.
    return item ? item->menu() : nullptr;
}

} // namespace Velantoris

Velantoris::MainMenuBar *MainMenuBar()
{
    // Building happens only when no bar exists; later calls return the same one.
    if (!theBar) {
        theBar = new Velantoris::MainMenuBar;
        theBar->Constructor();
    }
    return theBar;
}

namespace {
QAction *globalItem(const QString &name)
{
    // Raises with the given message when the application object or its bar is missing; a missing
    // item only yields nullptr.
    Velantoris::App *app = notNil(App(), "no application object");
    return notNil(app->MenuBar.data(), "no menu bar")->findItem(name);
}
} // namespace

// Each use defines a free function named after the item and looks up that same name, so the
// function name and the item's object name must match.
#define VELANTORIS_GLOBAL_MENU_ACCESSOR(name) \
    QAction *name() { return globalItem(QStringLiteral(#name)); }

VELANTORIS_GLOBAL_MENU_ACCESSOR(FichierMenu)
VELANTORIS_GLOBAL_MENU_ACCESSOR(MenuOpen)
VELANTORIS_GLOBAL_MENU_ACCESSOR(MenuRecent)
VELANTORIS_GLOBAL_MENU_ACCESSOR(MenuSave)
VELANTORIS_GLOBAL_MENU_ACCESSOR(MenuSaveAs)
VELANTORIS_GLOBAL_MENU_ACCESSOR(FilePrtOptions)
VELANTORIS_GLOBAL_MENU_ACCESSOR(EditMenu)
VELANTORIS_GLOBAL_MENU_ACCESSOR(EditUndo)
VELANTORIS_GLOBAL_MENU_ACCESSOR(EditCut)
VELANTORIS_GLOBAL_MENU_ACCESSOR(EditCopy)
VELANTORIS_GLOBAL_MENU_ACCESSOR(EditPaste)
VELANTORIS_GLOBAL_MENU_ACCESSOR(EditEffacer)
VELANTORIS_GLOBAL_MENU_ACCESSOR(EditSelectAll)
VELANTORIS_GLOBAL_MENU_ACCESSOR(MenuTools)
VELANTORIS_GLOBAL_MENU_ACCESSOR(MenuShowHideTools)
VELANTORIS_GLOBAL_MENU_ACCESSOR(AideMenu)
VELANTORIS_GLOBAL_MENU_ACCESSOR(AideHelp)
VELANTORIS_GLOBAL_MENU_ACCESSOR(AidePreferences)
VELANTORIS_GLOBAL_MENU_ACCESSOR(AideApropos)
VELANTORIS_GLOBAL_MENU_ACCESSOR(MenuCheckUpdate)
