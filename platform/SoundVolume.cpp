/*
 * Sets the sound server's default output volume through a short, synchronous PulseAudio exchange.
 * Session owns a private main loop and context and drives them on the calling thread under one
 * deadline that starts when the session is made, so connecting and all three requests share the
 * same second. setDefaultSinkVolume asks for the default sink's name, then for its channel count,
 * then sets every channel to the level. SetSoundVolumeMBS turns a 0..1 share into that level and
 * logs any failure.
 */
#include "platform/SoundVolume.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QString>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>

namespace {
Q_LOGGING_CATEGORY(lcSound, "velantoris.sound")

// The whole exchange with the server, connection included, must end within this time:
// the caller is a user's click on the GUI thread.
constexpr qint64 kDeadlineMs = 1000;

// One short-lived connection to the sound server, driven by its own main loop on the
// calling thread until each step is done or the deadline passes.
class Session {
public:
    // The context is only made when the loop was, so a null m_context marks either failure.
    Session()
        : m_loop(pa_mainloop_new()),
          m_context(m_loop ? pa_context_new(pa_mainloop_get_api(m_loop), "Velantoris") : nullptr)
    {
        // The clock starts here, so the deadline covers the connection as well as every request.
        m_clock.start();
    }

    ~Session()
    {
        // Disconnecting before the unref ends the connection even if the server holds further
        // references.
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        if (m_loop)
            pa_mainloop_free(m_loop);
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
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            error = lastError();
            return false;
        }
        // Runs until the context is ready or has failed; either ends the wait, and the state then
        // decides.
        const bool settled = run([this] {
            const pa_context_state_t s = pa_context_get_state(m_context);
            return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
        });
        if (!settled) {
            error = QStringLiteral("the sound server did not answer in time");
            return false;
        }
        if (pa_context_get_state(m_context) != PA_CONTEXT_READY) {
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
        // On timeout the request is cancelled so its callback, which points at a SinkQuery on the
        // caller's stack, is not run later.
        const bool done = run([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
        if (!done)
            pa_operation_cancel(op);
        pa_operation_unref(op);
        if (!done)
            error = QStringLiteral("the sound server did not answer in time");
        return done;
    }

    pa_context *context() const { return m_context; }

    QString lastError() const
    {
        return QString::fromUtf8(pa_strerror(pa_context_errno(m_context)));
    }

private:
    // Drives the loop one iteration at a time until done() holds, returning false when the shared
    // deadline has passed or the loop fails.
    template <typename Done>
    bool run(Done done)
    {
        while (!done()) {
            // The time left is measured from the session start, not from this call.
            const qint64 left = kDeadlineMs - m_clock.elapsed();
            if (left <= 0)
                return false;
            // pa_mainloop_prepare takes its timeout in microseconds: 250 ms left becomes 250000.
            if (pa_mainloop_prepare(m_loop, int(left * 1000)) < 0 || pa_mainloop_poll(m_loop) < 0
                || pa_mainloop_dispatch(m_loop) < 0)
                return false;
        }
        return true;
    }

    pa_mainloop *m_loop;
    pa_context *m_context;
    QElapsedTimer m_clock;
};

// Collects the replies of the three requests; the callbacks fill it through their user pointer.
struct SinkQuery {
    QByteArray defaultSink;
    int channels = 0;
    // Set only when the sink's reply arrived, so a missing sink is told apart from a zero channel
    // count.
    bool found = false;
    bool accepted = false;
};

bool setDefaultSinkVolume(pa_volume_t volume, QString &error)
{
    Session session;
    if (!session.connect(error))
        return false;

    SinkQuery q;
    // Captureless lambdas convert to the plain function pointers the C callbacks need.
    auto onServer = [](pa_context *, const pa_server_info *info, void *data) {
        if (info && info->default_sink_name)
            static_cast<SinkQuery *>(data)->defaultSink = info->default_sink_name;
    };
    if (!session.wait(pa_context_get_server_info(session.context(), onServer, &q), error))
        return false;
    if (q.defaultSink.isEmpty()) {
        error = QStringLiteral("the sound server has no default output");
        return false;
    }

    // Every channel of the sink gets the volume, so ask how many it has.
    auto onSink = [](pa_context *, const pa_sink_info *info, int eol, void *data) {
        // The callback is also called once more with eol set at the end of the list, and with a
        // negative eol on failure; only a real entry is recorded.
        if (eol == 0 && info) {
            auto *query = static_cast<SinkQuery *>(data);
            query->channels = info->channel_map.channels;
            query->found = true;
        }
    };
    if (!session.wait(pa_context_get_sink_info_by_name(session.context(), q.defaultSink.constData(),
                                                       onSink, &q),
                      error))
        return false;
    if (!q.found || q.channels <= 0) {
        error = QStringLiteral("the default output %1 was not found").arg(QString::fromUtf8(q.defaultSink));
        return false;
    }

    pa_cvolume levels;
    // Each channel gets the same level, so the sink's balance is not kept.
    pa_cvolume_set(&levels, unsigned(q.channels), volume);
    auto onSet = [](pa_context *, int success, void *data) {
        static_cast<SinkQuery *>(data)->accepted = success != 0;
    };
    if (!session.wait(pa_context_set_sink_volume_by_name(session.context(), q.defaultSink.constData(),
                                                         &levels, onSet, &q),
                      error))
        return false;
    // The request completed, but the server may still have refused it.
    if (!q.accepted) {
        error = session.lastError();
        return false;
    }
    return true;
}
} // namespace

void SetSoundVolumeMBS(double volume)
{
    // std::clamp would let a NaN through unchanged, so it is refused before any rounding.
    if (std::isnan(volume)) {
        qCWarning(lcSound, "System output volume not set: the volume is not a number");
        return;
    }
    const double share = std::clamp(volume, 0.0, 1.0);
    // PA_VOLUME_NORM is full volume, 65536, so a share of 0.6 gives 39321.6, rounded to 39322.
    const auto level = pa_volume_t(std::llround(share * PA_VOLUME_NORM));
    QString error;
    if (!setDefaultSinkVolume(level, error))
        qCWarning(lcSound).noquote() << QStringLiteral("System output volume not set: %1").arg(error);
}
