#include "platform/SpeechPlayback.h"

#include "platform/EspeakEngine.h"
#include "platform/SpeechAudioStream.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QThread>
#include <algorithm>

namespace {
// What the sound server holds for us: enough to ride out a busy GUI thread, and what a stop
// throws away.
constexpr int kSinkBufferMs = 200;
// Synthesized audio waiting for the server. Synthesis is hundreds of times faster than
// speech, so this only needs to cover the gap between two pumps.
constexpr int kStreamBufferMs = 1000;
constexpr int kPumpIntervalMs = 10;
// Margin past the expected end of playback after which an utterance counts as played even
// if the server's clock did not say so.
constexpr qint64 kDrainGraceMs = 2000;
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
{
    m_pumpTimer.setInterval(kPumpIntervalMs);
    m_pumpTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pumpTimer, &QTimer::timeout, this, &SpeechPlayback::pump);
}

SpeechPlayback::~SpeechPlayback()
{
    if (m_active)
        end(false, false);
    delete m_sink;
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
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        qCInfo(lcSpeech) << "no audio output device";
        return false;
    }

    if (m_active)
        end(false, true);

    m_sampleRate = engine.sampleRate();
    ensureSink(device);
    // The sink keeps the buffer size the server granted last time and asks for that on the
    // next start; the server grants a little less each time, so ask afresh every time.
    m_sink->setBufferSize(qsizetype(m_sampleRate) * 2 * kSinkBufferMs / 1000);
    m_output = m_sink->start();
    if (!m_output || m_sink->error() != QAudio::NoError) {
        qCWarning(lcSpeech) << "the audio output could not be opened, error" << m_sink->error();
        m_output = nullptr;
        m_sink->stop();
        return false;
    }

    const quint64 utterance = ++m_utterance;
    m_stream = std::make_shared<SpeechAudioStream>(qsizetype(m_sampleRate) * 2 * kStreamBufferMs
                                                   / 1000);
    // The first samples are moved on as soon as they exist rather than at the next tick.
    m_stream->setNotifier([this, utterance] {
        QMetaObject::invokeMethod(
            this,
            [this, utterance] {
                if (m_active && utterance == m_utterance)
                    pump();
            },
            Qt::QueuedConnection);
    });
    m_active = true;
    m_owner = owner;
    m_ownerAddress = owner;
    m_onFinished = std::move(onFinished);
    m_audioBytes = 0;
    m_silenceLeft = -1;
    m_drainClock.invalidate();
    qCDebug(lcSpeech) << "utterance" << utterance << "starts:" << text.size() << "characters, voice"
                      << voiceIdentifier;
    engine.synthesize(text, voiceIdentifier, m_stream);
    m_pumpTimer.start();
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

void SpeechPlayback::ensureSink(const QAudioDevice &device)
{
    if (m_sink && m_sinkDevice == device && m_sink->format().sampleRate() == m_sampleRate)
        return;
    if (m_sink) {
        m_sink->stop();
        m_sink->deleteLater();
        m_sink = nullptr;
    }
    QAudioFormat format;
    format.setSampleRate(m_sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // The sink is kept from one utterance to the next: deleting a QAudioSink runs the event
    // loop, which must not happen in the middle of a call.
    m_sink = new QAudioSink(device, format);
    m_sinkDevice = device;
}

void SpeechPlayback::pump()
{
    if (!m_active)
        return;
    const QAudio::Error error = m_sink->error();
    if (m_sink->state() == QAudio::StoppedState || error == QAudio::FatalError
        || error == QAudio::IOError || error == QAudio::OpenError) {
        // The sound server went away under us: the utterance is cut off.
        qCWarning(lcSpeech) << "audio output failed, error" << error;
        end(false, true);
        return;
    }

    if (m_chunk.isEmpty())
        m_chunk.resize(qsizetype(m_sampleRate) * 2 * kSinkBufferMs / 1000);
    for (;;) {
        const qsizetype room = std::min<qsizetype>(m_sink->bytesFree(), m_chunk.size()) & ~1;
        if (room <= 0)
            break;
        const qsizetype read = m_stream->read(m_chunk.data(), room);
        if (read <= 0)
            break;
        const qint64 written = m_output->write(m_chunk.constData(), read);
        if (written <= 0)
            break; // the server refused it; the state check above ends the utterance
        if (m_audioBytes == 0)
            Q_EMIT firstAudioWritten();
        m_audioBytes += written;
    }

    if (!m_stream->isDrained())
        return;
    if (m_audioBytes == 0) {
        end(true, true); // the text gave no sound at all
        return;
    }
    if (m_silenceLeft < 0) {
        // The server starts playing only once it holds a buffer's worth, and plays the
        // last samples only when more follow: a buffer of silence after the speech makes
        // it play everything, however short the utterance.
        m_silenceLeft = m_sink->bufferSize();
        m_drainClock.start();
        m_drainLimitMs = (durationUSecs(m_audioBytes) - m_sink->processedUSecs()) / 1000
                         + kDrainGraceMs;
    }
    writeSilence();
    if (m_sink->processedUSecs() >= durationUSecs(m_audioBytes)
        || m_drainClock.elapsed() > m_drainLimitMs)
        end(true, true);
}

void SpeechPlayback::writeSilence()
{
    while (m_silenceLeft > 0) {
        const qsizetype room = std::min<qsizetype>(
                                   {m_sink->bytesFree(), m_chunk.size(), m_silenceLeft})
                               & ~1;
        if (room <= 0)
            return;
        std::fill_n(m_chunk.data(), room, '\0');
        const qint64 written = m_output->write(m_chunk.constData(), room);
        if (written <= 0)
            return;
        m_silenceLeft -= written;
    }
}

void SpeechPlayback::end(bool finished, bool notifyOwner)
{
    qCDebug(lcSpeech) << "utterance" << m_utterance << (finished ? "finished" : "cut off") << "after"
                      << durationUSecs(m_audioBytes) / 1000 << "ms of audio";
    m_active = false;
    m_pumpTimer.stop();
    // Dropping the buffered samples also releases a synthesis waiting for room, which then
    // stops at its next callback.
    if (m_stream)
        m_stream->abort();
    m_stream.reset();
    m_output = nullptr;
    // Stopping closes the server's stream, and with it whatever the server still held.
    if (m_sink)
        m_sink->stop();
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

qint64 SpeechPlayback::durationUSecs(qint64 bytes) const
{
    return m_sampleRate > 0 ? bytes / 2 * 1000000 / m_sampleRate : 0;
}
