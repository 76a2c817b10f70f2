/*
 * Builds and runs the recent-files window. The accessor keeps one instance in a QPointer, which
 * clears itself once closeEvent's deleteLater destroys the window, so the next call builds a fresh
 * one. Each activation recentres the window and refills its popup from the main window's recents
 * list. Column 0 of that list gives the shown key, column 1 the file's location, and the shared
 * NbrRecents says how many rows to read. Choosing a row opens that file, and the erase button
 * empties the list and rebuilds the menus after a Yes.
 */
#include "localisation/WRecents.h"

#include "app/App.h"
#include "app/MW.h"
#include "controls/TextStyle.h"
#include "localisation/DivivBasic.h"
#include "localisation/ModMenuRecents20140124.h"
#include "platform/files/FolderItem.h"
#include "platform/seams/MessageBoxSeam.h"
#include "platform/system/Exceptions.h"
#include "platform/system/GuardedApplication.h"
#include "platform/system/NumberFormat.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/PopupMenu.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <optional>

namespace {
// Null until the first use, and null again after the window has been deleted.
QPointer<Velantoris::WRecents> theWindow;

ListBox *recents()
{
    return notNil(notNil(::MW())->LBRecents());
}
} // namespace

Velantoris::WRecents *WRecents()
{
    if (!theWindow)
        theWindow = new Velantoris::WRecents;
    return theWindow;
}

namespace Velantoris {

WRecents::WRecents()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Fichiers récents"));
    setFixedSize(300, 94);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    // The placeholder caption is replaced by Init on every activation.
    m_PBErase = new QPushButton(QStringLiteral("Sans_titre"), this);
    m_PBErase->setObjectName(QStringLiteral("PBErase"));
    m_PBErase->setGeometry(20, 14, 260, 16);
    m_PBErase->setAutoDefault(false);
    {
        QFont f = m_PBErase->font();
        f.setPointSize(10);
        m_PBErase->setFont(f);
    }
    m_PPRecents = new PopupMenu(this);
    m_PPRecents->setObjectName(QStringLiteral("PPRecents"));
    m_PPRecents->setGeometry(20, 39, 260, 20);
    {
        QFont f = m_PPRecents->font();
        f.setPointSize(12);
        TextStyle::SetFontWhenShown(m_PPRecents, f);
    }
    // The contextual menu is rebuilt at every request and shown only when an entry was added, so
    // not while the title row is selected.
    m_PPRecents->setContextMenuPolicy(Qt::CustomContextMenu);
    setTabOrder(m_PBErase, m_PPRecents);

    connect(m_PBErase, &QPushButton::clicked, this, Guard::wrap([this](bool) { PBErase_Action(); }));
    connect(m_PPRecents, &PopupMenu::Change, this, Guard::wrap([this] { PPRecents_Change(); }));
    connect(m_PPRecents, &QWidget::customContextMenuRequested, this, Guard::wrap([this](const QPoint &pos) {
        QMenu menu(m_PPRecents);
        if (PPRecents_ConstructContextualMenu(&menu, pos.x(), pos.y()))
            menu.exec(m_PPRecents->mapToGlobal(pos));
    }));
}

bool WRecents::event(QEvent *event)
{
    // Every activation, not just the first, places and refills the window, so a list changed while
    // it was hidden shows up.
    if (event->type() == QEvent::WindowActivate)
        Guard::call([this] { Event_Activate(); });
    return QDialog::event(event);
}

void WRecents::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    // Closed by its close box: this instance ends; the accessor makes a new one.
    if (event->isAccepted())
        deleteLater();
}

void WRecents::Event_Activate()
{
    // Centred over the main window, near its top; both measured without their frames.
    const QRect main = notNil(::MW())->geometry();
    // A main window at x 100 and 800 wide, with this window 300 wide, gives a left of 100 + 250 =
    // 350; the top sits 48 below the main window's content top.
    const QPoint content(NumberFormat::ToInt32(main.left() + (main.width() - width()) / 2.0), main.top() + 48);
    // geometry().topLeft() - pos() is the frame's offset. move places the frame, so subtracting
    // the offset puts the content at the computed point.
    move(content - (geometry().topLeft() - pos()));
    Init();
}

void WRecents::Init()
{
    // While CanChange is false, the popup's Change signals from the refill below are not taken as
    // the user's choice.
    CanChange = false;
    QPushButton *erase = notNil(m_PBErase);
    erase->setText(ModMenuRecents20140124::StrEraseFileList);
    // The heights are forced back to 16 and 20 pixels at every Init.
    erase->resize(erase->width(), 16);
    TextStyle::FitButton(erase, 10);
    PopupMenu *popup = notNil(m_PPRecents);
    popup->resize(popup->width(), 20);
    // Row 0 is the title, so popup row n holds list row n - 1; with NbrRecents at 3 the popup has
    // 4 rows.
    QStringList rows{ModMenuRecents20140124::StrFileList};
    ListBox *list = recents();
    for (qint32 i = 1; i <= ModMenuRecents20140124::NbrRecents; ++i)
        rows.append(list->Cell(i - 1, 0));
    popup->DeleteAllRows();
    popup->AddRows(rows);
    // Selecting the title row leaves no file chosen, and with CanChange still false it opens
    // nothing.
    popup->SetListIndex(0);
    CanChange = true;
}

void WRecents::PPRecents_Change()
{
    if (!CanChange)
        return;
    const qint32 row = notNil(m_PPRecents)->ListIndex();
    // Row 0, the title, opens nothing but still hides the window.
    if (row > 0) {
        std::optional<FolderItem> f;
        try {
            f = FolderItem::GetFolderItem(recents()->Cell(row - 1, 1));
        } catch (const std::exception &) {
            // The list shrank since the popup was filled: nothing to open.
            f.reset();
        }
        if (f)
            notNil(::App())->ReadThisFile(*f);
    }
    hide();
}

void WRecents::PBErase_Action()
{
    const int answer = MessageBoxSeam::MsgBox(ModMenuRecents20140124::StrRecentFilesLost,
                                              MessageBoxSeam::StyleYesNo | MessageBoxSeam::IconCaution, QString());
    // Any answer but Yes leaves the list and the window as they are.
    if (answer != DivivBasic::YesPressed)
        return;
    ModMenuRecents20140124::NbrRecents = 0;
    recents()->DeleteAllRows();
    ModMenuRecents20140124::SetRecentsMenus();
    hide();
}

bool WRecents::PPRecents_ConstructContextualMenu(QMenu *base, int, int)
{
    const qint32 row = notNil(m_PPRecents)->ListIndex();
    // Nothing is offered for the title row or when nothing is selected (an index of 0 or less).
    if (row <= 0)
        return false;
    QAction *entry = notNil(base)->addAction(ModMenuRecents20140124::StrDeleteItem + QStringLiteral(": ")
                                             + recents()->Cell(row - 1, 0));
    entry->setData(QStringLiteral("del"));
    return true;
}

} // namespace Velantoris
