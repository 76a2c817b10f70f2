#include "platform/sound/SoundVolume.h"

#include "platform/sound/PulseLibrary.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QString>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {
Q_LOGGING_CATEGORY(lcSound, "velantoris.sound")

// The whole exchange with the server, connection included, ends within this time, so that
// a server that does not answer never holds the next volume back for long.
constexpr qint64 kDeadlineMs = 1000;
// When the process ends, a volume still being set gets this much longer at most, and its
// thread this long to end (the session's end, a library still being loaded).
constexpr qint64 kQuitDeadlineMs = 200;
constexpr qint64 kQuitWaitMs = 500;

// One short-lived connection to the sound server, driven by its own main loop on the
// calling thread until each step is done or the deadline passes.
class Session {
public:
    Session(const PulseLibrary &pa, pa_mainloop *loop)
        : m_pa(pa),
          m_loop(loop),
          m_context(pa.context_new(pa.mainloop_get_api(m_loop), "Velantoris")),
          m_deadlineMs(QDeadlineTimer(kDeadlineMs).deadline())
    {
    }

    // Brings the deadline forward (to end sooner when the process quits); any thread.
    void shortenDeadline(qint64 ms)
    {
        const qint64 sooner = QDeadlineTimer(ms).deadline();
        qint64 current = m_deadlineMs.load();
        while (sooner < current && !m_deadlineMs.compare_exchange_weak(current, sooner)) {
        }
        m_pa.mainloop_wakeup(m_loop);
    }

    ~Session()
    {
        if (m_context) {
            m_pa.context_disconnect(m_context);
            m_pa.context_unref(m_context);
        }
    }

    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Connects without starting a server of its own; false with the reason in error.
    bool connect(QString &error)
    {
        if (!m_context) {
            error = QStringLiteral("no sound-server client could be made");
            return false;
        }
        if (m_pa.context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            error = lastError();
            return false;
        }
        const bool settled = run([this] {
            const pa_context_state_t s = m_pa.context_get_state(m_context);
            return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
        });
        if (!settled) {
            error = QStringLiteral("the sound server did not answer in time");
            return false;
        }
        if (m_pa.context_get_state(m_context) != PA_CONTEXT_READY) {
            error = lastError();
            return false;
        }
        return true;
    }

    // Waits for a request to finish; false when it failed to start or the time ran out.
    bool wait(pa_operation *op, QString &error)
    {
        if (!op) {
            error = lastError();
            return false;
        }
        const bool done =
            run([this, op] { return m_pa.operation_get_state(op) != PA_OPERATION_RUNNING; });
        if (!done)
            m_pa.operation_cancel(op);
        m_pa.operation_unref(op);
        if (!done)
            error = QStringLiteral("the sound server did not answer in time");
        return done;
    }

    const PulseLibrary &pa() const { return m_pa; }
    pa_context *context() const { return m_context; }

    QString lastError() const
    {
        return QString::fromUtf8(m_pa.strerror(m_pa.context_errno(m_context)));
    }

private:
    template <typename Done>
    bool run(Done done)
    {
        while (!done()) {
            const qint64 left = deadline().remainingTime();
            if (left == 0)
                return false;
            if (m_pa.mainloop_prepare(m_loop, int(left * 1000)) < 0 || m_pa.mainloop_poll(m_loop) < 0
                || m_pa.mainloop_dispatch(m_loop) < 0)
                return false;
        }
        return true;
    }

    QDeadlineTimer deadline() const
    {
        QDeadlineTimer timer;
        timer.setDeadline(m_deadlineMs.load());
        return timer;
    }

    const PulseLibrary &m_pa;
    pa_mainloop *m_loop;
    pa_context *m_context;
    std::atomic<qint64> m_deadlineMs;
};

struct SinkQuery {
    QByteArray defaultSink;
    int channels = 0;
    bool found = false;
    bool accepted = false;
};

bool setDefaultSinkVolume(Session &session, pa_volume_t volume, QString &error)
{
    if (!session.connect(error))
        return false;
    const PulseLibrary &pa = session.pa();

    SinkQuery q;
    auto onServer = [](pa_context *, const pa_server_info *info, void *data) {
        if (info && info->default_sink_name)
            static_cast<SinkQuery *>(data)->defaultSink = info->default_sink_name;
    };
    if (!session.wait(pa.context_get_server_info(session.context(), onServer, &q), error))
        return false;
    if (q.defaultSink.isEmpty()) {
        error = QStringLiteral("the sound server has no default output");
        return false;
    }

    // Every channel of the sink gets the volume, so ask how many it has.
    auto onSink = [](pa_context *, const pa_sink_info *info, int eol, void *data) {
        if (eol == 0 && info) {
            auto *query = static_cast<SinkQuery *>(data);
            query->channels = info->channel_map.channels;
            query->found = true;
        }
    };
    if (!session.wait(pa.context_get_sink_info_by_name(session.context(), q.defaultSink.constData(),
                                                       onSink, &q),
                      error))
        return false;
    if (!q.found || q.channels <= 0) {
        error = QStringLiteral("the default output %1 was not found").arg(QString::fromUtf8(q.defaultSink));
        return false;
    }

    pa_cvolume levels;
    pa.cvolume_set(&levels, unsigned(q.channels), volume);
    auto onSet = [](pa_context *, int success, void *data) {
        static_cast<SinkQuery *>(data)->accepted = success != 0;
    };
    if (!session.wait(pa.context_set_sink_volume_by_name(session.context(), q.defaultSink.constData(),
                                                         &levels, onSet, &q),
                      error))
        return false;
    if (!q.accepted) {
        error = session.lastError();
        return false;
    }
    return true;
}
// What the setter's thread shares with it: the thread holds it too, so that it may outlive
// the setter (a process that ends while the thread is still held up by the server).
struct SetterState {
    std::mutex mutex; // guards everything below
    std::condition_variable wake;
    std::condition_variable ended;
    std::optional<pa_volume_t> pending;
    bool quit = false;
    bool running = false;
    std::thread::id thread;
    Session *session = nullptr;
};

// Applies the volumes asked for, one after the other, on a thread of its own, so that the
// window never waits for the server. Only the latest request waiting is kept: a run of
// arrow clicks while the server is slow ends at the last value.
class VolumeSetter {
public:
    static VolumeSetter &instance()
    {
        static VolumeSetter setter;
        return setter;
    }

    void request(pa_volume_t level)
    {
        std::unique_lock lock(m_state->mutex);
        m_state->pending = level;
        if (!m_state->running) {
            std::thread thread([state = m_state] { run(*state); });
            m_state->thread = thread.get_id();
            m_state->running = true;
            thread.detach();
        }
        m_state->wake.notify_one();
    }

    ~VolumeSetter() { finish(); }

    // The volume asked for last is still set, with a short deadline, so that quitting is
    // never held up for long; the thread is waited for a bounded time, and left to the end
    // of the process past it. A volume asked for afterwards is set by that thread, or by a
    // new one.
    void finish()
    {
        SetterState &state = *m_state;
        std::unique_lock lock(state.mutex);
        if (!state.running)
            return;
        state.quit = true;
        if (state.session)
            state.session->shortenDeadline(kQuitDeadlineMs);
        state.wake.notify_one();
        // A library's exit() on the thread itself (ProcessEnd.h) cannot wait for it.
        if (std::this_thread::get_id() != state.thread
            && !state.ended.wait_for(lock, std::chrono::milliseconds(kQuitWaitMs), [&state] { return !state.running; }))
            qCWarning(lcSound, "The system output volume's thread did not end in time; left to the end of the process");
        state.quit = false;
    }

private:
    VolumeSetter()
    {
        lcSound(); // made first, so that it outlives this object
        // When the application ends, not only with the process: the application's process
        // ends without the clean-up of its statics.
        qAddPostRoutine([] { instance().finish(); });
    }

    static void run(SetterState &state)
    {
        std::unique_lock lock(state.mutex);
        for (;;) {
            state.wake.wait(lock, [&state] { return state.quit || state.pending.has_value(); });
            if (!state.pending) {
                state.running = false;
                state.ended.notify_all();
                return;
            }
            const pa_volume_t level = *state.pending;
            state.pending.reset();
            // Without libpulse no client can be made, as when it cannot make one.
            const PulseLibrary *pa = PulseLibrary::get();
            pa_mainloop *loop = pa ? pa->mainloop_new() : nullptr;
            if (!loop) {
                qCWarning(lcSound, "System output volume not set: no sound-server client could be made");
                continue;
            }
            {
                Session session(*pa, loop);
                state.session = &session;
                if (state.quit)
                    session.shortenDeadline(kQuitDeadlineMs);
                lock.unlock();
                QString error;
                const bool ok = setDefaultSinkVolume(session, level, error);
                if (!ok)
                    qCWarning(lcSound).noquote() << QStringLiteral("System output volume not set: %1").arg(error);
                lock.lock();
                state.session = nullptr;
            }
            pa->mainloop_free(loop);
        }
    }

    const std::shared_ptr<SetterState> m_state = std::make_shared<SetterState>();
};
} // namespace

void SetSoundVolumeMBS(double volume)
{
    if (std::isnan(volume)) {
        qCWarning(lcSound, "System output volume not set: the volume is not a number");
        return;
    }
    const double share = std::clamp(volume, 0.0, 1.0);
    VolumeSetter::instance().request(pa_volume_t(std::llround(share * PA_VOLUME_NORM)));
}

void FinishSettingSoundVolume()
{
    VolumeSetter::instance().finish();
}
