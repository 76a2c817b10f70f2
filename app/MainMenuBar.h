#pragma once
// The application's one menu bar: File, Edit, Tools and Help with their named items. No code
// keeps a reference to an item: every use finds it afresh by name through an accessor, so an
// item removed or inserted since is seen at once. A menu is reached through its menu action.
#include <QMenuBar>

class QAction;
class QMenu;

namespace Velantoris {
class MainMenuBar;
}
// The single instance, created on first use.
Velantoris::MainMenuBar *MainMenuBar();

namespace Velantoris {

class MainMenuBar : public QMenuBar {
    Q_OBJECT
public:
    void Constructor();
    // Each builds one menu and appends it to the bar.
    void Untitled0(); // File
    void Untitled1(); // Edit
    void Untitled2(); // Tools
    void Untitled3(); // Help

    // The item of that name at any depth below the bar, or nullptr.
    QAction *findItem(const QString &name) const;
    // The menu whose menu action carries that name, or nullptr. Only the tests use it.
    QMenu *findMenu(const QString &name) const;

private:
    MainMenuBar();
    friend MainMenuBar *::MainMenuBar();
    QMenu *appendMenu(const QString &name, const QString &caption);
    QAction *appendItem(QMenu *menu, const QString &name, const QString &caption,
                        const QString &shortcut, bool separator = false);
};

} // namespace Velantoris

// Global accessors: search the application's menu bar; nullptr when it holds no such item.
// They raise NilObjectException when the application object or its bar is missing.
QAction *FichierMenu();
QAction *MenuOpen();
QAction *MenuRecent();
QAction *MenuSave();
QAction *MenuSaveAs();
QAction *FilePrtOptions();
QAction *EditMenu();
QAction *EditUndo();
QAction *EditCut();
QAction *EditCopy();
QAction *EditPaste();
QAction *EditEffacer();
QAction *EditSelectAll();
QAction *MenuTools();
QAction *MenuShowHideTools();
QAction *AideMenu();
QAction *AideHelp();
QAction *AidePreferences();
QAction *AideApropos();
QAction *MenuCheckUpdate();
