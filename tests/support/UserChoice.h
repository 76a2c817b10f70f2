#pragma once
// Choices made as a user makes them: a popup row picked in its open list with the mouse.
#include "platform/widgets/PopupMenu.h"

#include <QAbstractItemView>
#include <QtTest>

// Opens the popup's list and clicks the row; false when the list did not show it.
inline bool chooseRow(PopupMenu *popup, int row)
{
    popup->showPopup();
    QAbstractItemView *view = popup->view();
    if (!QTest::qWaitFor([view] { return view->isVisible(); }, 5000))
        return false;
    const QModelIndex index = view->model()->index(row, popup->modelColumn());
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    if (!index.isValid() || rect.isEmpty())
        return false;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    return QTest::qWaitFor([view] { return !view->isVisible(); }, 5000) && popup->currentIndex() == row;
}
