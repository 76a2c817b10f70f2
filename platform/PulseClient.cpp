/*
 * Keeps one PulseAudio context on a threaded main loop that runs in a thread of its own; callers
 * lock with Locker and reach the loop through api(). The context's state callback reports
 * readiness or failure to m_onState and wakes any waiter. waitUntilReady and waitFor block until
 * such a wake or the deadline. On the GUI thread the wait instead runs a nested Qt event loop with
 * the lock released, and m_guiWait points at it so that wake can end it.
 */
#include "platform/PulseClient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <pulse/timeval.h>

PulseClient::PulseClient(const char *clientName)
    : m_name(clientName)
    , m_loop(pa_threaded_mainloop_new())
{
    // When the loop thread cannot start, m_loop stays null and every later call does nothing or
    // returns false.
    if (m_loop && pa_threaded_mainloop_start(m_loop) < 0) {
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
    }
}

PulseClient::~PulseClient()
{
    if (!m_loop)
        return;
    // The context is dropped under the loop's lock; the loop is stopped only after unlocking.
    pa_threaded_mainloop_lock(m_loop);
    dropContext();
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

PulseClient::Locker::Locker(PulseClient &client)
    : m_client(client)
{
    if (m_client.m_loop)
        pa_threaded_mainloop_lock(m_client.m_loop);
}

PulseClient::Locker::~Locker()
{
    if (m_client.m_loop)
        pa_threaded_mainloop_unlock(m_client.m_loop);
}

bool PulseClient::connect()
{
    if (!m_loop)
        return false;
    // A context that is connecting or ready is reused; a failed or terminated one is replaced.
    if (m_context && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
        return true;
    dropContext();
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), m_name.constData());
    if (!m_context)
        return false;
    pa_context_set_state_callback(
        m_context,
        [](pa_context *context, void *data) {
            auto *self = static_cast<PulseClient *>(data);
            const pa_context_state_t state = pa_context_get_state(context);
            // Intermediate states only wake waiters; m_onState hears true on READY and false once
            // the state is a failure.
            if (self->m_onState) {
                if (state == PA_CONTEXT_READY)
                    self->m_onState(true);
                else if (!PA_CONTEXT_IS_GOOD(state))
                    self->m_onState(false);
            }
            self->wake();
        },
        this);
    // Never start a server of our own: the user's session owns it.
    return pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
}

// Expects the caller to hold the loop's lock, as waitFor releases and retakes it.
bool PulseClient::waitUntilReady(QDeadlineTimer deadline)
{
    if (!connect())
        return false;
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(m_context);
        if (state == PA_CONTEXT_READY)
            return true;
        if (!PA_CONTEXT_IS_GOOD(state) || deadline.hasExpired())
            return false;
        waitFor(deadline);
    }
}

bool PulseClient::isReady() const
{
    return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

pa_mainloop_api *PulseClient::api() const
{
    return m_loop ? pa_threaded_mainloop_get_api(m_loop) : nullptr;
}

void PulseClient::waitFor(QDeadlineTimer deadline)
{
    // remainingTime is 0 for an expired deadline and negative for one that never expires.
    const qint64 left = deadline.remainingTime();
    if (left == 0 || !m_loop)
        return;
    const QCoreApplication *app = QCoreApplication::instance();
    // The GUI thread must keep processing events, so it waits in an event loop that ends on wake
    // or after the time left; a deadline without end falls to the blocking wait below.
    if (app && QThread::currentThread() == app->thread() && left > 0) {
        QEventLoop wait;
        QTimer::singleShot(left, &wait, &QEventLoop::quit);
        // The previous value is saved and restored, so nested waits each end their own loop.
        QEventLoop *outer = m_guiWait;
        m_guiWait = &wait;
        pa_threaded_mainloop_unlock(m_loop);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        pa_threaded_mainloop_lock(m_loop);
        m_guiWait = outer;
        return;
    }
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(m_loop);
    timeval when;
    pa_gettimeofday(&when);
    // A deadline without end waits at most one hour, 3600000 ms, per call; the loop in
    // waitUntilReady then waits again.
    pa_timeval_add(&when, pa_usec_t(left < 0 ? 3600000 : left) * PA_USEC_PER_MSEC);
    pa_time_event *timer = api->time_new(
        api, &when,
        [](pa_mainloop_api *, pa_time_event *, const timeval *, void *loop) {
            pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
        },
        m_loop);
    // Returns on a state change from the callback or when the timer fires, whichever comes first.
    pa_threaded_mainloop_wait(m_loop);
    api->time_free(timer);
}

void PulseClient::wake()
{
    if (m_loop)
        pa_threaded_mainloop_signal(m_loop, 0);
    // The GUI thread's wait ends once its event loop sees this; the loop object is still
    // there, since the GUI thread takes the lock before leaving the wait.
    if (m_guiWait)
        QMetaObject::invokeMethod(m_guiWait, &QEventLoop::quit, Qt::QueuedConnection);
}

void PulseClient::dropContext()
{
    if (!m_context)
        return;
    // The callback is cleared first, so the disconnect's state change neither calls m_onState nor
    // touches this object.
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
}
