/*
 * Keeps the recent-files list in the main window's hidden list and mirrors it as a submenu of the
 * File menu. Each row holds a key in column 0 and the absolute path in column 1, sorted by key.
 * NbrRecents must match the list's row count, because every loop here counts up to it rather than
 * asking the list. Any change to the list calls SetRecentsMenus, which swaps the old submenu for a
 * new one at MenuRecentIndex. Each submenu entry carries its 1-based row as Tag, with Open and
 * Remove commands under it; a separator and an Erase command follow.
 */
#include "localisation/ModMenuRecents20140124.h"

#include "app/MW.h"
#include "app/MainMenuBar.h"
#include "controls/Utilites_100.h"
#include "localisation/LanguageTexts.h"
#include "localisation/SubMenu.h"
#include "platform/files/FolderItem.h"
#include "platform/seams/MessageBoxSeam.h"
#include "platform/system/Exceptions.h"
#include "platform/widgets/ListBox.h"

#include <QMenu>

namespace ModMenuRecents20140124 {

// Kept equal to the list's row count after each add or remove; 0 means no submenu is built.
qint32 NbrRecents = 0;
qint32 MenuRecentIndex = 1;
QPointer<QMenu> MenuRecents;
// Reset to -1 whenever a row is removed, because the rows after it move up one place.
qint32 IndexDefaultRecent = -1;
QString MenuOpenRecentText;
QString StrLoadFile;
QString StrWithdrawFromList;
QString StrEraseFileList;
QString StrRecentFilesLost;
QString StrFileList;
QString StrDeleteItem;

namespace {
const QString RootName = QStringLiteral("MenuRecent");

QMenu *fileMenu()
{
    return notNil(notNil(::FichierMenu(), "no File menu")->menu(), "no File menu");
}

ListBox *recents()
{
    return notNil(notNil(::MW())->LBRecents());
}
} // namespace

QString KeyOf(const FolderItem &f)
{
    // The parent folder's name and the file's name joined by the platform separator, so two files
    // of the same name in different folders get different keys.
    return f.parent().name() + Utilites_100::GetOSSeparator() + f.name();
}

void InitRecents(qint32 position)
{
    // No submenu at all for an empty list.
    if (NbrRecents <= 0)
        return;
    QMenu *file = fileMenu();
    auto *root = new QMenu(MenuOpenRecentText, file);
    root->setObjectName(RootName);
    root->menuAction()->setObjectName(RootName);
    root->menuAction()->setVisible(true);
    const QList<QAction *> items = file->actions();
    // An index in range inserts the submenu before the action at that index, so the submenu takes
    // that index. Example: with the default of 1, it goes in as the second item, which is where
    // SetRecentsMenus looks for it next time. An index out of range appends the submenu at the end
    // instead.
    if (position >= 0 && position < items.size())
        file->insertMenu(items.at(position), root);
    else
        file->addMenu(root);
    MenuRecents = root;
}

void SetRecentsMenus()
{
    QMenu *file = fileMenu();
    const QList<QAction *> items = file->actions();
    // The old submenu is removed only when the action at MenuRecentIndex carries the root's name,
    // so nothing else in the File menu is ever removed.
    if (items.size() > 2 && MenuRecentIndex >= 0 && MenuRecentIndex < items.size()
        && items.at(MenuRecentIndex)->objectName() == RootName) {
        QAction *old = items.at(MenuRecentIndex);
        file->removeAction(old);
        old->setObjectName(QString());
        // The old submenu may be the one whose command is running now: let it go later,
        // out of reach of the name lookup at once.
        QObject *owner = old->menu() ? static_cast<QObject *>(old->menu()) : static_cast<QObject *>(old);
        // Clearing the name keeps a lookup of "MenuRecent" (the caption row of the recent-files
        // texts) from landing on the submenu being dropped.
        owner->setObjectName(QString());
        owner->setParent(nullptr);
        owner->deleteLater();
        if (MenuRecents && MenuRecents->menuAction() == old)
            MenuRecents = nullptr;
    }
    // After an erase or the last removal, the old submenu is gone and none replaces it.
    if (NbrRecents <= 0)
        return;
    // Cleared first, so a null after InitRecents means no root was inserted.
    MenuRecents = nullptr;
    InitRecents(MenuRecentIndex);
    QMenu *root = MenuRecents;
    if (!root) {
        MessageBoxSeam::MsgBox(QStringLiteral("parent is nil!"));
        return;
    }
    ListBox *list = recents();
    // Tags follow the sorted rows. Example: with 3 files the entries are tagged 1 to 3, the
    // separator 4 and Erase 5; Open and Remove share their entry's tag.
    for (qint32 i = 1; i <= NbrRecents; ++i) {
        auto *entry = new SubMenu(list->Cell(i - 1, 0), root);
        entry->Tag = i;
        auto *commands = new QMenu(root);
        auto *open = new SubMenu(StrLoadFile, commands);
        open->Tag = i;
        commands->addAction(open);
        auto *remove = new SubMenu(StrWithdrawFromList, commands);
        remove->Tag = i;
        commands->addAction(remove);
        entry->setMenu(commands);
        root->addAction(entry);
    }
    auto *separator = new SubMenu(QStringLiteral("-"), root);
    separator->Tag = NbrRecents + 1;
    root->addAction(separator);
    auto *erase = new SubMenu(StrEraseFileList, root);
    erase->Tag = NbrRecents + 2;
    root->addAction(erase);
}

bool NoEntryExists(const QString &key, qint32 &index)
{
    // The sense is inverted: it returns true when the key is absent (index stays -1). When the key
    // is found it returns false and gives the key's 0-based row.
    index = -1;
    ListBox *list = recents();
    for (qint32 i = 1; i <= NbrRecents; ++i) {
        if (list->Cell(i - 1, 0) == key) {
            index = i - 1;
            return false;
        }
    }
    return true;
}

void AddInRecents(const FolderItem &f, bool rebuildMenu)
{
    const QString key = KeyOf(f);
    qint32 index = -1;
    // The preferences file keeps one path a line, as UTF-8 text: a path holding a line
    // break (legal on Linux) would spill onto the next line and shift every value after
    // it, and a path that is not UTF-8 would come back as another name.
    const QString path = f.absolutePath();
    const bool keepable = !path.contains(u'\n') && !path.contains(u'\r') && f.pathIsText();
    if (keepable && NoEntryExists(key, index)) {
        ListBox *list = recents();
        list->AddRow(QString());
        list->SetCell(list->LastIndex(), 0, key);
        list->SetCell(list->LastIndex(), 1, path);
        // The count is taken from the list, not incremented, so it cannot drift from the rows.
        NbrRecents = list->ListCount();
        // The list is sorted after every add, so a file's row, and with it its menu Tag, can
        // change when another file is added.
        list->Sort(0);
    }
    if (rebuildMenu)
        SetRecentsMenus();
}

void DeleteRecent(const FolderItem &f)
{
    qint32 index = -1;
    if (NoEntryExists(KeyOf(f), index))
        return;
    ListBox *list = recents();
    list->RemoveRow(index);
    NbrRecents = list->ListCount();
    list->Sort(0);
    IndexDefaultRecent = -1;
    SetRecentsMenus();
}

void SetLangageRecent()
{
    TextTable::ApplyTexts(LanguageTexts::Recents);
}

} // namespace ModMenuRecents20140124
