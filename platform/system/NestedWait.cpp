#include "platform/system/NestedWait.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QList>
#include <QThread>

namespace {
// The waits running, innermost last, and the level of the loop the outermost one was
// entered from.
QList<QEventLoop *> waits;
int outerLevel = 0;
bool abandonedAll = false;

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

bool NestedWait::run(QEventLoop &loop)
{
    if (abandonedAll)
        return false;
    struct Running {
        explicit Running(QEventLoop &loop)
        {
            waits.append(&loop);
            if (waits.size() > 1)
                return;
            outerLevel = QThread::currentThread()->loopLevel();
            gate = new InputGate;
            QCoreApplication::instance()->installEventFilter(gate);
        }
        ~Running()
        {
            waits.removeLast();
            if (!waits.isEmpty())
                return;
            delete gate; // removes itself from the application's filters
            gate = nullptr;
        }
    } running(loop);
    loop.exec();
    return !abandonedAll;
}

void NestedWait::abandon()
{
    abandonedAll = true;
    // The outer loops too: each returns once the ones inside it have.
    for (QEventLoop *loop : std::as_const(waits))
        loop->quit();
}

void NestedWait::resume()
{
    abandonedAll = false;
}

bool NestedWait::abandoned()
{
    return abandonedAll;
}

bool NestedWait::running()
{
    return !waits.isEmpty();
}

int NestedWait::outerLoopLevel()
{
    return waits.isEmpty() ? 0 : outerLevel;
}
