#include "platform/sound/SoundVolume.h"

#include "platform/sound/PulseLibrary.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QString>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {
Q_LOGGING_CATEGORY(lcSound, "velantoris.sound")

// The whole exchange with the server, connection included, ends within this time, so that
// a server that does not answer never holds the next volume back for long.
constexpr qint64 kDeadlineMs = 1000;
// When the process ends, a volume still being set gets this much longer at most.
constexpr qint64 kQuitDeadlineMs = 200;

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
        std::unique_lock lock(m_mutex);
        m_pending = level;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        m_wake.notify_one();
    }

    ~VolumeSetter() { finish(); }

    // The volume asked for last is still set, with a short deadline, so that quitting is
    // never held up for long. A volume asked for afterwards starts the thread again.
    void finish()
    {
        {
            std::unique_lock lock(m_mutex);
            m_quit = true;
            if (m_session)
                m_session->shortenDeadline(kQuitDeadlineMs);
            m_wake.notify_one();
        }
        if (m_thread.joinable())
            m_thread.join();
        std::unique_lock lock(m_mutex);
        m_quit = false;
    }

private:
    VolumeSetter()
    {
        lcSound(); // made first, so that it outlives this object
        // When the application ends, not only with the process: the application's process
        // ends without the clean-up of its statics.
        qAddPostRoutine([] { instance().finish(); });
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_quit || m_pending.has_value(); });
            if (!m_pending)
                return;
            const pa_volume_t level = *m_pending;
            m_pending.reset();
            // Without libpulse no client can be made, as when it cannot make one.
            const PulseLibrary *pa = PulseLibrary::get();
            pa_mainloop *loop = pa ? pa->mainloop_new() : nullptr;
            if (!loop) {
                qCWarning(lcSound, "System output volume not set: no sound-server client could be made");
                continue;
            }
            {
                Session session(*pa, loop);
                m_session = &session;
                if (m_quit)
                    session.shortenDeadline(kQuitDeadlineMs);
                lock.unlock();
                QString error;
                const bool ok = setDefaultSinkVolume(session, level, error);
                if (!ok)
                    qCWarning(lcSound).noquote() << QStringLiteral("System output volume not set: %1").arg(error);
                lock.lock();
                m_session = nullptr;
            }
            pa->mainloop_free(loop);
        }
    }

    std::mutex m_mutex; // guards everything below
    std::condition_variable m_wake;
    std::optional<pa_volume_t> m_pending;
    bool m_quit = false;
    Session *m_session = nullptr;
    std::thread m_thread;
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
