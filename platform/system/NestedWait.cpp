#include "platform/system/NestedWait.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>

namespace {
// The waits running, and the level of the loop the outermost one was entered from.
int waitsRunning = 0;
int outerLevel = 0;

// Holds back, while a wait runs, the user's input that would start something.
class InputGate : public QObject {
protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Shortcut: {
            // A key that a command is bound to: the Quit command's alone goes through.
            const auto *action = qobject_cast<QAction *>(receiver);
            return !action || action->menuRole() != QAction::QuitRole;
        }
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            // The user's, not the program's own. Releases, moves and closes go through: a
            // press made before the wait ends as it began, and a close is a close.
            return event->spontaneous();
        default:
            return false;
        }
    }
};

InputGate *gate = nullptr;
} // namespace

void NestedWait::run(QEventLoop &loop)
{
    struct Running {
        Running()
        {
            if (waitsRunning++ > 0)
                return;
            outerLevel = QThread::currentThread()->loopLevel();
            gate = new InputGate;
            QCoreApplication::instance()->installEventFilter(gate);
        }
        ~Running()
        {
            if (--waitsRunning > 0)
                return;
            delete gate; // removes itself from the application's filters
            gate = nullptr;
        }
    } running;
    loop.exec();
}

bool NestedWait::running()
{
    return waitsRunning > 0;
}

int NestedWait::outerLoopLevel()
{
    return waitsRunning > 0 ? outerLevel : 0;
}
