#pragma once
// The framework's exception guard: every handler the application runs (menu commands,
// control events, window events) goes through Guard::call or QApplication::notify, and an
// exception that the handler did not catch is handed to Event_UnhandledException instead of
// ending the process.
#include <QApplication>
#include <exception>
#include <functional>

class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Called for an exception that no handler caught. Returning true lets the application
    // go on; returning false ends the process, as an exception escaping the loop would.
    virtual bool Event_UnhandledException(std::exception_ptr error);

    // Hands an escaped exception to the application object when there is one; otherwise
    // rethrows it (start-up, before the application object exists).
    static void handleUnhandled(std::exception_ptr error);
};

namespace Guard {
// Runs a handler; an exception it lets through reaches Event_UnhandledException.
void call(const std::function<void()> &handler);

// Wraps a callable for connect(): the slot runs inside Guard::call.
template <typename F>
auto wrap(F f)
{
    return [f = std::move(f)](auto &&...args) {
        call([&] { f(std::forward<decltype(args)>(args)...); });
    };
}
} // namespace Guard
