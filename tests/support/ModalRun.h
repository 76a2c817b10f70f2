#pragma once
// A menu command that shows a dialog modally, run as the user meets it: from the active
// main window; inside the dialog's modal run, once the dialog is the active window, the
// case acts and then leaves by a button, so that the run always ends.
#include "app/MW.h"

#include <QAbstractButton>
#include <QDialog>
#include <QTimer>
#include <QtTest>
#include <functional>

// Returns the command's result; 'active' tells whether the dialog became active.
template <typename Command>
auto runModal(QObject *context, const std::function<QDialog *()> &dialog, Command command,
              const std::function<void()> &act, const std::function<QAbstractButton *()> &leave, bool &active)
{
    MW()->activateWindow();
    if (!QTest::qWaitForWindowActive(MW()))
        qWarning("runModal: the main window did not become active");
    active = false;
    QTimer::singleShot(0, context, [&] {
        active = QTest::qWaitFor([&] { return dialog()->isActiveWindow(); }, 5000);
        if (active)
            act();
        QTest::mouseClick(leave(), Qt::LeftButton);
    });
    return command();
}
