/*
 * Catches exceptions escaping event delivery or Guard::call and passes them to handleUnhandled,
 * which logs them and rethrows unless the application object exists and its
 * Event_UnhandledException returns true.
 */
#include "platform/system/GuardedApplication.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcGuard, "velantoris.guard")

GuardedApplication::GuardedApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleUnhandled(std::current_exception());
        // The event counts as not handled once its handler threw.
        return false;
    }
}

bool GuardedApplication::Event_UnhandledException(std::exception_ptr)
{
    return true;
}

void GuardedApplication::handleUnhandled(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        qCWarning(lcGuard) << "unhandled exception:" << e.what();
    } catch (...) {
        qCWarning(lcGuard) << "unhandled exception of unknown type";
    }
    // The cast yields null before the application object exists or when it is another class; the
    // exception then goes on to the caller.
    auto *app = qobject_cast<GuardedApplication *>(QCoreApplication::instance());
    if (!app)
        std::rethrow_exception(error);
    if (!app->Event_UnhandledException(error))
        std::rethrow_exception(error);
}

namespace Guard {
void call(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (...) {
        GuardedApplication::handleUnhandled(std::current_exception());
    }
}
} // namespace Guard
