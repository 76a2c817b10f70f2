/*
 * Keeps one event-log window with a single list that the updater's log adds rows to. The accessor
 * builds the window on first call, and the layout keeps the list's margins as the window is
 * resized.
 */
#include "update/WEventLog.h"

#include "platform/widgets/ListBox.h"
#include "update/UpdateGlobals.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {
// Becomes null when the window is destroyed, so the next WEventLog() call makes a fresh window
// with an empty list.
QPointer<Velantoris::WEventLog> theWindow;
} // namespace

Velantoris::WEventLog *WEventLog()
{
    if (!theWindow)
        theWindow = new Velantoris::WEventLog;
    return theWindow;
}

namespace Velantoris {

WEventLog::WEventLog()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Eventlog"));
    resize(500, 180);
    setMinimumSize(500, 180);
    setMaximumSize(32000, 32000);

    m_List = new ListBox(1, 1, this);
    m_List->setObjectName(QStringLiteral("List"));
    QFont f = m_List->font();
    f.setPointSize(10);
    m_List->setFont(f);
    // The list keeps its margins to the four sides as the window grows.
    auto *layout = new QVBoxLayout(this);
    // The margins are 20 on the left, right and bottom and 14 on top.
    layout->setContentsMargins(20, 14, 20, 20);
    layout->addWidget(m_List);
}

void WEventLog::CheckVersion()
{
    UpdateGlobals::CheckComponentVersion(QStringLiteral("WEventLog"), QStringLiteral("2.0.0"),
                                         QStringLiteral("2.0.0"));
}

} // namespace Velantoris
