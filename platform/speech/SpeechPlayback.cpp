#include "platform/speech/SpeechPlayback.h"

#include "platform/sound/PulseClient.h"
#include "platform/speech/EspeakEngine.h"
#include "platform/speech/SpeechAudioStream.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

namespace {
// What the sound server holds for us: enough to ride out a busy machine, and what a stop
// throws away.
constexpr int kServerBufferMs = 200;
// The server starts playing once it holds this much.
constexpr int kStartBufferMs = 40;
// Synthesized audio waiting for the server. Synthesis is hundreds of times faster than
// speech, so this only needs to cover the gap between two feeds.
constexpr int kStreamBufferMs = 1000;
// How often the connection's thread tops the server up, besides the server's own requests;
// more often until the first samples are there, which is when the user waits for them.
constexpr pa_usec_t kFeedIntervalUs = 5 * PA_USEC_PER_MSEC;
constexpr pa_usec_t kFirstFeedIntervalUs = PA_USEC_PER_MSEC;
// Opening the output: a server that does not answer within this time counts as none.
constexpr int kOpenDeadlineMs = 1000;
// Margin past the expected end of playback after which an utterance whose server never
// reported the end counts as cut off.
constexpr int kDrainGraceMs = 2000;
} // namespace

SpeechPlayback *SpeechPlayback::s_instance = nullptr;

SpeechPlayback *SpeechPlayback::instance()
{
    if (!s_instance) {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return nullptr;
        s_instance = new SpeechPlayback(app);
    }
    return s_instance;
}

SpeechPlayback *SpeechPlayback::existing()
{
    return s_instance;
}

SpeechPlayback::SpeechPlayback(QObject *parent)
    : QObject(parent)
    , m_pulse(std::make_unique<PulseClient>("Velantoris speech"))
{
    m_pulse->start();
    m_drainLimit.setSingleShot(true);
    connect(&m_drainLimit, &QTimer::timeout, this, [this] {
        if (m_active) {
            qCWarning(lcSpeech) << "the sound server never reported the end of the utterance";
            end(false, true);
        }
    });
}

SpeechPlayback::~SpeechPlayback()
{
    if (m_active)
        end(false, false);
    m_pulse.reset();
    s_instance = nullptr;
}

bool SpeechPlayback::start(QObject *owner, std::function<void(bool)> onFinished,
                           const QString &text, const QString &voiceIdentifier)
{
    // An empty text is an utterance with nothing to say: it is accepted, cuts off what was
    // playing like any other, and ends at once as spoken to its end.
    if (text.isEmpty()) {
        if (m_active)
            end(false, true);
        QMetaObject::invokeMethod(owner, [onFinished] { onFinished(true); },
                                  Qt::QueuedConnection);
        return true;
    }

    EspeakEngine &engine = EspeakEngine::instance();
    if (!engine.isReady())
        return false;
    if (m_active)
        end(false, true);

    m_sampleRate = engine.sampleRate();
    if (!openStream())
        return false;

    m_active = true;
    m_owner = owner;
    m_ownerAddress = owner;
    m_onFinished = std::move(onFinished);
    std::shared_ptr<SpeechAudioStream> stream;
    {
        PulseClient::Locker lock(*m_pulse);
        stream = m_stream;
        qCDebug(lcSpeech) << "utterance" << m_utterance << "starts:" << text.size()
                          << "characters, voice" << voiceIdentifier;
    }
    engine.synthesize(text, voiceIdentifier, std::move(stream));
    return true;
}

bool SpeechPlayback::connectStream(QDeadlineTimer deadline)
{
    const PulseLibrary &pa = m_pulse->pa();
    const uint32_t bytesPerMs = uint32_t(m_sampleRate) * 2 / 1000;
    const pa_sample_spec spec{PA_SAMPLE_S16LE, uint32_t(m_sampleRate), 1};
    m_output = pa.stream_new(m_pulse->context(), "Speech", &spec, nullptr);
    if (!m_output) {
        qCWarning(lcSpeech) << "no playback stream could be made";
        return false;
    }
    pa.stream_set_state_callback(
        m_output,
        [](pa_stream *output, void *data) {
            auto *self = static_cast<SpeechPlayback *>(data);
            self->m_pulse->wake();
            if (output == self->m_output
                && !PA_STREAM_IS_GOOD(self->m_pulse->pa().stream_get_state(output))) {
                // The server went away under us: the utterance is cut off.
                qCWarning(lcSpeech) << "the sound server dropped the speech stream";
                self->postEnd(false);
            }
        },
        this);
    pa.stream_set_write_callback(
        m_output,
        [](pa_stream *output, size_t, void *data) {
            auto *self = static_cast<SpeechPlayback *>(data);
            if (output == self->m_output)
                self->feed();
        },
        this);
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = bytesPerMs * kServerBufferMs;
    attr.prebuf = bytesPerMs * kStartBufferMs;
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(-1);
    if (pa.stream_connect_playback(m_output, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0) {
        qCWarning(lcSpeech) << "the speech stream could not be opened:"
                            << pa.strerror(pa.context_errno(m_pulse->context()));
        dropStream();
        return false;
    }
    for (;;) {
        const pa_stream_state_t state = pa.stream_get_state(m_output);
        if (state == PA_STREAM_READY)
            break;
        if (!PA_STREAM_IS_GOOD(state) || deadline.hasExpired() || !m_pulse->waitFor(deadline)) {
            qCWarning(lcSpeech) << "the sound server did not open the speech stream";
            dropStream();
            return false;
        }
    }
    return true;
}

bool SpeechPlayback::openStream()
{
    PulseClient::Locker lock(*m_pulse);
    const QDeadlineTimer deadline(kOpenDeadlineMs);
    ++m_utterance;
    // A connection lost since the last utterance (a server stopped or restarted) is made
    // again here; one that still looked alive but died under the new stream gets a second
    // try, so that the first Read after a restart is heard.
    bool opened = false;
    for (int attempt = 0; attempt < 2 && !opened; ++attempt) {
        if (!m_pulse->waitUntilReady(deadline)) {
            qCInfo(lcSpeech) << "no sound server answers";
            return false;
        }
        opened = connectStream(deadline);
        if (!opened && m_pulse->isReady())
            return false; // the server itself refused the stream
    }
    if (!opened)
        return false;

    m_stream = std::make_shared<SpeechAudioStream>(qsizetype(m_sampleRate) * 2 * kStreamBufferMs
                                                   / 1000);
    const qsizetype bytesPerMs = qsizetype(m_sampleRate) * 2 / 1000;
    if (m_chunk.isEmpty())
        m_chunk.resize(qsizetype(bytesPerMs) * kServerBufferMs);
    m_audioBytes = 0;
    m_draining = false;
    const PulseLibrary &pa = m_pulse->pa();
    m_feedTimer = pa.context_rttime_new(
        m_pulse->context(), pa.rtclock_now() + kFirstFeedIntervalUs,
        [](pa_mainloop_api *, pa_time_event *timer, const timeval *, void *data) {
            auto *self = static_cast<SpeechPlayback *>(data);
            self->feed();
            if (self->m_feedTimer == timer && self->m_pulse->context()) {
                const PulseLibrary &pa = self->m_pulse->pa();
                pa.context_rttime_restart(self->m_pulse->context(), timer,
                                          pa.rtclock_now()
                                              + (self->m_audioBytes == 0 ? kFirstFeedIntervalUs
                                                                         : kFeedIntervalUs));
            }
        },
        this);
    return true;
}

void SpeechPlayback::stop(const QObject *owner)
{
    if (m_active && m_ownerAddress == owner)
        end(false, true);
}

void SpeechPlayback::forget(const QObject *owner)
{
    if (m_active && m_ownerAddress == owner)
        end(false, false);
}

bool SpeechPlayback::isSpeaking(const QObject *owner) const
{
    return m_active && m_ownerAddress == owner;
}

void SpeechPlayback::feed()
{
    if (!m_output || !m_stream)
        return;
    const PulseLibrary &pa = m_pulse->pa();
    if (pa.stream_get_state(m_output) != PA_STREAM_READY)
        return;
    size_t room = pa.stream_writable_size(m_output);
    while (room >= 2) {
        const qsizetype length = m_stream->peek(
            m_chunk.data(), std::min<qsizetype>(qsizetype(room), m_chunk.size()) & ~qsizetype(1));
        if (length <= 0)
            break;
        // Whatever the server did not take stays in the stream for the next feed.
        if (pa.stream_write(m_output, m_chunk.constData(), size_t(length), nullptr, 0,
                            PA_SEEK_RELATIVE)
            < 0)
            break;
        m_stream->consume(length);
        if (m_audioBytes == 0) {
            const qint64 at = QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
            QMetaObject::invokeMethod(this, [this, at] { Q_EMIT firstAudioWritten(at); },
                                      Qt::QueuedConnection);
        }
        m_audioBytes += length;
        room -= size_t(length);
    }

    if (m_draining || !m_stream->isDrained())
        return;
    m_draining = true;
    if (m_stream->isAborted()) {
        postEnd(false); // synthesis gave the utterance up
        return;
    }
    if (m_audioBytes == 0) {
        postEnd(true); // the text gave no sound at all
        return;
    }
    // The server plays what it holds, even less than it waits for to start, and says when
    // the last sample has been played.
    pa_operation *drained = pa.stream_drain(
        m_output,
        [](pa_stream *output, int success, void *data) {
            auto *self = static_cast<SpeechPlayback *>(data);
            if (output == self->m_output)
                self->postEnd(success != 0);
        },
        this);
    if (!drained) {
        postEnd(false);
        return;
    }
    pa.operation_unref(drained);
    const qint64 leftMs = m_audioBytes / 2 * 1000 / m_sampleRate + kDrainGraceMs;
    QMetaObject::invokeMethod(
        this,
        [this, utterance = m_utterance, leftMs] {
            PulseClient::Locker lock(*m_pulse);
            if (m_active && utterance == m_utterance)
                m_drainLimit.start(int(std::min<qint64>(leftMs, INT_MAX)));
        },
        Qt::QueuedConnection);
}

void SpeechPlayback::postEnd(bool finished)
{
    QMetaObject::invokeMethod(
        this,
        [this, utterance = m_utterance, finished] {
            bool current = false;
            {
                PulseClient::Locker lock(*m_pulse);
                current = utterance == m_utterance;
            }
            if (m_active && current)
                end(finished, true);
        },
        Qt::QueuedConnection);
}

void SpeechPlayback::dropStream()
{
    if (m_feedTimer) {
        m_pulse->api()->time_free(m_feedTimer);
        m_feedTimer = nullptr;
    }
    if (m_output) {
        const PulseLibrary &pa = m_pulse->pa();
        pa.stream_set_state_callback(m_output, nullptr, nullptr);
        pa.stream_set_write_callback(m_output, nullptr, nullptr);
        // Closing the stream makes the server drop whatever it still holds of it.
        pa.stream_disconnect(m_output);
        pa.stream_unref(m_output);
        m_output = nullptr;
    }
    if (m_stream) {
        // Dropping the buffered samples also releases a synthesis waiting for room, which
        // then stops at its next callback.
        m_stream->abort();
        m_stream.reset();
    }
}

void SpeechPlayback::end(bool finished, bool notifyOwner)
{
    m_active = false;
    m_drainLimit.stop();
    {
        PulseClient::Locker lock(*m_pulse);
        qCDebug(lcSpeech) << "utterance" << m_utterance << (finished ? "finished" : "cut off")
                          << "after" << (m_sampleRate ? m_audioBytes / 2 * 1000 / m_sampleRate : 0)
                          << "ms of audio";
        dropStream();
    }
    std::function<void(bool)> onFinished = std::move(m_onFinished);
    m_onFinished = nullptr;
    QObject *owner = m_owner.data();
    m_owner.clear();
    m_ownerAddress = nullptr;
    if (notifyOwner && owner && onFinished) {
        QMetaObject::invokeMethod(owner, [onFinished, finished] { onFinished(finished); },
                                  Qt::QueuedConnection);
    }
}
