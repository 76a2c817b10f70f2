/*
 * Recent-files submenu entries. Each entry shows its caption and runs Event_Action when triggered.
 * Event_Action tells the three commands apart by the stored caption and acts on the main window's
 * recents list. The file commands use row Tag - 1 of that list, and changes are written to the
 * preferences.
 */
#include "localisation/SubMenu.h"

#include "app/App.h"
#include "app/MW.h"
#include "localisation/DivivBasic.h"
#include "localisation/ModMenuRecents20140124.h"
#include "platform/files/FolderItem.h"
#include "platform/seams/MessageBoxSeam.h"
#include "platform/system/Exceptions.h"
#include "platform/system/GuardedApplication.h"
#include "platform/widgets/ListBox.h"

SubMenu::SubMenu(const QString &caption, QObject *parent)
    : QAction(QString(caption).replace(u'&', QStringLiteral("&&")), parent), m_caption(caption)
{
    if (caption == QLatin1String("-")) {
        // A separator line; the style would print the "-" beside it.
        setSeparator(true);
        setText(QString());
    }
    connect(this, &QAction::triggered, this, Guard::wrap([this](bool) { Event_Action(); }));
}

bool SubMenu::Event_Action()
{
    using namespace ModMenuRecents20140124;
    const qint32 t = Tag;
    const QString caption = m_caption;
    ListBox *list = notNil(notNil(::MW())->LBRecents());
    if (caption == StrEraseFileList) {
        const int answer = MessageBoxSeam::MsgBox(StrRecentFilesLost,
                                                  MessageBoxSeam::StyleYesNo | MessageBoxSeam::IconCaution,
                                                  StrEraseFileList);
        // Only a Yes answer erases, and then the count, the list rows, the rebuilt menus and the
        // written preferences change together.
        if (answer == DivivBasic::YesPressed) {
            NbrRecents = 0;
            list->DeleteAllRows();
            SetRecentsMenus();
            notNil(::App())->WritePreferences();
        }
        return true;
    }
    if (caption == StrLoadFile) {
        // Tag counts from 1, so Tag 3 reads list row 2, whose column 1 holds the file's location;
        // nothing opens when GetFolderItem yields no file.
        if (const std::optional<FolderItem> f = FolderItem::GetFolderItem(list->Cell(t - 1, 1)))
            notNil(::App())->ReadThisFile(*f);
        return true;
    }
    if (caption == StrWithdrawFromList) {
        list->RemoveRow(t - 1);
        // The count is read back from the list rather than decremented, so it always matches the
        // rows that remain.
        NbrRecents = list->ListCount();
        SetRecentsMenus();
        notNil(::App())->WritePreferences();
        return true;
    }
    return false;
}
