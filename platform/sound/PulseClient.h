#pragma once
// One connection of ours to the sound server, run by libpulse's threaded main loop. The
// client is made ready on a thread of its own, from the moment it is started: libpulse
// loaded (the first time in the process), its loop started and the connection begun, so
// that whoever makes one ahead of its first sound never waits for any of it. Started, not
// made: the owner stores the client first, since the state handler may run on the loop's
// thread at once and reach the client through the owner. The connection is made again
// whenever the last one is gone (the server stopped, restarted, or was not there yet), so
// that sound comes back as soon as a server answers. Everything that touches
// the connection or its streams holds the lock (PulseClient::Locker), which first waits for
// the client to be ready (the loading; no server is waited for); the callbacks of libpulse
// run on the loop's thread with the lock held. Without libpulse there is no loop, and the
// client behaves as one that no server answers.
#include "platform/sound/PulseLibrary.h"

#include <QDeadlineTimer>
#include <QByteArray>
#include <functional>
#include <mutex>
#include <thread>

class QEventLoop;

class PulseClient {
public:
    // The handler, if any, is the state handler (see setStateHandler), in place from the
    // first connection on. Nothing starts until start().
    explicit PulseClient(const char *clientName, std::function<void(bool ready)> stateHandler = {});
    ~PulseClient();
    PulseClient(const PulseClient &) = delete;
    PulseClient &operator=(const PulseClient &) = delete;

    // Begins the set-up on the client's own thread; once, before anything else is asked of
    // the client.
    void start();

    class Locker {
    public:
        explicit Locker(PulseClient &client);
        ~Locker();
        Locker(const Locker &) = delete;
        Locker &operator=(const Locker &) = delete;

    private:
        PulseClient &m_client;
    };

    // Locked. Starts a new connection when there is none that is connected or connecting;
    // never waits. False when not even an attempt could be started.
    bool connect();
    // Locked. Connects when needed and waits (the lock released meanwhile) until the
    // connection is ready, has failed, or the deadline passed; true when ready.
    bool waitUntilReady(QDeadlineTimer deadline);
    bool isReady() const;
    pa_context *context() const { return m_context; }
    // libpulse's functions, for what is done on the connection: there is never a
    // connection without them.
    const PulseLibrary &pa() const { return *m_pa; }
    pa_mainloop_api *api() const;

    // Locked. Waits until wake() is called on the loop's thread or the deadline passes. On
    // the GUI thread its event loop runs meanwhile (a NestedWait: the user's input held
    // back, a close or a quit let through), so that a server that does not answer never
    // stops the window. False when that wait was abandoned (a quit asked): wait no more.
    bool waitFor(QDeadlineTimer deadline);
    // Loop thread, locked: ends a waitFor.
    void wake();

    // Locked. Runs on the loop's thread, with the lock held, whenever the connection becomes
    // ready (true) or is lost (false).
    void setStateHandler(std::function<void(bool ready)> handler) { m_onState = std::move(handler); }

private:
    // The client's own thread: loads libpulse, starts the loop and begins the connection.
    void setUp();
    // Waits, once, for setUp to end; any thread.
    void awaitSetUp();
    void dropContext();

    QByteArray m_name;
    std::thread m_setUp;
    std::once_flag m_setUpAwaited;
    const PulseLibrary *m_pa = nullptr; // null when libpulse could not be loaded
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    std::function<void(bool)> m_onState;
    QEventLoop *m_guiWait = nullptr; // the GUI thread's wait in progress, if any
};
