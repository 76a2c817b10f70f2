#pragma once
// The list of recent files, kept in the main window's hidden two-column list (the key
// "parent folder:name", then the absolute path), and its submenu of the File menu.
#include <QPointer>
#include <QString>
#include <QtGlobal>

class FolderItem;
class QMenu;

namespace ModMenuRecents20140124 {

extern qint32 NbrRecents;
extern qint32 MenuRecentIndex;      // position of the submenu in the File menu
extern QPointer<QMenu> MenuRecents; // the submenu inserted last
extern qint32 IndexDefaultRecent;
extern QString MenuOpenRecentText;
extern QString StrLoadFile;
extern QString StrWithdrawFromList;
extern QString StrEraseFileList;
extern QString StrRecentFilesLost;
extern QString StrFileList;
extern QString StrDeleteItem;

void InitRecents(qint32 position);
void SetRecentsMenus();
// Adds the file unless its key is listed or its path holds a line break, then rebuilds the
// submenu. A caller adding many files at once may leave the rebuild to a single
// SetRecentsMenus at its end.
void AddInRecents(const FolderItem &f, bool rebuildMenu = true);
bool NoEntryExists(const QString &key, qint32 &index);
void DeleteRecent(const FolderItem &f);
void SetLangageRecent();

// "parent folder name:file name".
QString KeyOf(const FolderItem &f);

} // namespace ModMenuRecents20140124
