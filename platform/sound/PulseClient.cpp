/*
 * start spawns a thread that runs setUp: it loads libpulse, creates and starts the threaded main
 * loop, and begins a connection under the loop's lock. Each later entry point, the Locker and the
 * destructor, first joins that thread through awaitSetUp, so m_pa and m_loop are read only after
 * set-up has written them. The context's state callback runs on the loop's thread, reports ready
 * or lost to the handler, and wakes any waiter. waitFor blocks either in a nested Qt event loop on
 * the GUI thread or in libpulse's wait elsewhere.
 */
#include "platform/sound/PulseClient.h"

#include "platform/system/NestedWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

PulseClient::PulseClient(const char *clientName, std::function<void(bool ready)> stateHandler)
    : m_name(clientName)
    , m_onState(std::move(stateHandler))
{
}

void PulseClient::start()
{
    // The thread uses this; the destructor joins it through awaitSetUp before anything is freed.
    m_setUp = std::thread([this] { setUp(); });
}

void PulseClient::setUp()
{
    m_pa = PulseLibrary::get();
    m_loop = m_pa ? m_pa->threaded_mainloop_new() : nullptr;
    // A loop that will not start is freed and set to null, so the client from then on behaves as
    // if libpulse were missing.
    if (m_loop && m_pa->threaded_mainloop_start(m_loop) < 0) {
        m_pa->threaded_mainloop_free(m_loop);
        m_loop = nullptr;
    }
    if (!m_loop)
        return;
    // Begun only: connecting never waits for the server, which answers on the loop's thread.
    m_pa->threaded_mainloop_lock(m_loop);
    connect();
    m_pa->threaded_mainloop_unlock(m_loop);
}

void PulseClient::awaitSetUp()
{
    // call_once makes concurrent Lockers and the destructor join once only; the joinable check
    // also covers a client whose start was never called.
    std::call_once(m_setUpAwaited, [this] {
        if (m_setUp.joinable())
            m_setUp.join();
    });
}

PulseClient::~PulseClient()
{
    awaitSetUp();
    if (!m_loop)
        return;
    // The context is dropped under the lock, then the lock is released before stopping the loop,
    // since libpulse's stop joins the loop thread and must not be called with the lock held.
    m_pa->threaded_mainloop_lock(m_loop);
    dropContext();
    m_pa->threaded_mainloop_unlock(m_loop);
    m_pa->threaded_mainloop_stop(m_loop);
    m_pa->threaded_mainloop_free(m_loop);
}

PulseClient::Locker::Locker(PulseClient &client)
    : m_client(client)
{
    m_client.awaitSetUp();
    if (m_client.m_loop)
        m_client.m_pa->threaded_mainloop_lock(m_client.m_loop);
}

PulseClient::Locker::~Locker()
{
    if (m_client.m_loop)
        m_client.m_pa->threaded_mainloop_unlock(m_client.m_loop);
}

bool PulseClient::connect()
{
    if (!m_loop)
        return false;
    // A context that is connecting or ready is kept; a failed or terminated one is dropped and
    // replaced by a fresh attempt.
    if (m_context && PA_CONTEXT_IS_GOOD(m_pa->context_get_state(m_context)))
        return true;
    dropContext();
    m_context = m_pa->context_new(m_pa->threaded_mainloop_get_api(m_loop), m_name.constData());
    if (!m_context)
        return false;
    // The client is passed as the callback's data; dropContext clears the callback before
    // releasing the context, so no call reaches a client that is going away.
    m_pa->context_set_state_callback(
        m_context,
        [](pa_context *context, void *data) {
            auto *self = static_cast<PulseClient *>(data);
            const pa_context_state_t state = self->m_pa->context_get_state(context);
            if (self->m_onState) {
                // Intermediate states such as connecting or authorizing call no handler, but they
                // still wake a waiter so it can re-read the state.
                if (state == PA_CONTEXT_READY)
                    self->m_onState(true);
                else if (!PA_CONTEXT_IS_GOOD(state))
                    self->m_onState(false);
            }
            self->wake();
        },
        this);
    // Never start a server of our own: the user's session owns it.
    return m_pa->context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
}

bool PulseClient::waitUntilReady(QDeadlineTimer deadline)
{
    if (!connect())
        return false;
    for (;;) {
        const pa_context_state_t state = m_pa->context_get_state(m_context);
        if (state == PA_CONTEXT_READY)
            return true;
        // Each wake re-reads the state; the loop ends on failure, on an expired deadline, or when
        // the wait was abandoned.
        if (!PA_CONTEXT_IS_GOOD(state) || deadline.hasExpired() || !waitFor(deadline))
            return false;
    }
}

bool PulseClient::isReady() const
{
    return m_context && m_pa->context_get_state(m_context) == PA_CONTEXT_READY;
}

pa_mainloop_api *PulseClient::api() const
{
    return m_loop ? m_pa->threaded_mainloop_get_api(m_loop) : nullptr;
}

bool PulseClient::waitFor(QDeadlineTimer deadline)
{
    const qint64 left = deadline.remainingTime();
    // With no time left or no loop it returns true at once, leaving the caller to re-check its
    // state and deadline.
    if (left == 0 || !m_loop)
        return true;
    const QCoreApplication *app = QCoreApplication::instance();
    // The Qt path is taken only on the GUI thread with a finite deadline; a deadline that never
    // expires (a negative remaining time) goes down the libpulse path instead.
    if (app && QThread::currentThread() == app->thread() && left > 0) {
        QEventLoop wait;
        QTimer::singleShot(left, &wait, &QEventLoop::quit);
        // The previous wait is saved and restored, so nested waits stack and wake always quits the
        // innermost.
        QEventLoop *outer = m_guiWait;
        m_guiWait = &wait;
        // Unlocked so that the loop's thread can run callbacks, and call wake, while the GUI
        // thread waits.
        m_pa->threaded_mainloop_unlock(m_loop);
        // A window's close or the Quit command may come in here (the greeting's wait at
        // start-up, a Read's): the quit handling abandons the wait, and puts them off until
        // the command is over.
        const bool waited = NestedWait::run(wait);
        m_pa->threaded_mainloop_lock(m_loop);
        m_guiWait = outer;
        return waited;
    }
    pa_mainloop_api *api = m_pa->threaded_mainloop_get_api(m_loop);
    timeval when;
    m_pa->gettimeofday(&when);
    // Example: 250 ms left gives 250 × 1000 = 250000 µs. A deadline that never expires waits
    // 3600000 ms. The timer signals the loop, so the wait ends even without a wake.
    m_pa->timeval_add(&when, pa_usec_t(left < 0 ? 3600000 : left) * PA_USEC_PER_MSEC);
    pa_time_event *timer = api->time_new(
        api, &when,
        [](pa_mainloop_api *, pa_time_event *, const timeval *, void *loop) {
            PulseLibrary::get()->threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
        },
        m_loop);
    // libpulse's wait releases the lock while it sleeps and takes it again before returning.
    m_pa->threaded_mainloop_wait(m_loop);
    // The timer is freed whether it fired or not.
    api->time_free(timer);
    return true;
}

void PulseClient::wake()
{
    if (m_loop)
        m_pa->threaded_mainloop_signal(m_loop, 0);
    // The GUI thread's wait ends once its event loop sees this; the loop object is still
    // there, since the GUI thread takes the lock before leaving the wait.
    if (m_guiWait)
        QMetaObject::invokeMethod(m_guiWait, &QEventLoop::quit, Qt::QueuedConnection);
}

void PulseClient::dropContext()
{
    if (!m_context)
        return;
    // The state callback is cleared before disconnecting, so the disconnect cannot call the
    // handler or wake a waiter.
    m_pa->context_set_state_callback(m_context, nullptr, nullptr);
    m_pa->context_disconnect(m_context);
    m_pa->context_unref(m_context);
    m_context = nullptr;
}
