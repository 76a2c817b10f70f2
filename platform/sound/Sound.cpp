#include "platform/sound/Sound.h"

#include "platform/sound/PulseClient.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QtEndian>

namespace {
struct Wave {
    QByteArray samples;
    int sampleRate = 0;
    int channels = 0;
};

// The samples of a 16-bit PCM WAV file; an empty result for anything else.
Wave readWave(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return {};
    Wave wave;
    int bits = 0;
    qsizetype pos = 12;
    while (pos + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + pos + 4);
        const qsizetype body = pos + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            const quint16 format = qFromLittleEndian<quint16>(bytes.constData() + body);
            wave.channels = qFromLittleEndian<quint16>(bytes.constData() + body + 2);
            wave.sampleRate = int(qFromLittleEndian<quint32>(bytes.constData() + body + 4));
            bits = format == 1 ? qFromLittleEndian<quint16>(bytes.constData() + body + 14) : 0;
        } else if (id == "data") {
            const qsizetype length = std::min<qsizetype>(size, bytes.size() - body);
            wave.samples = bytes.mid(body, length);
            break;
        }
        pos = body + qsizetype(size) + (size & 1);
    }
    if (bits != 16 || wave.channels < 1 || wave.channels > int(PA_CHANNELS_MAX) || wave.sampleRate <= 0
        || wave.samples.size() < 2 * wave.channels)
        return {};
    wave.samples.truncate(wave.samples.size() - wave.samples.size() % (2 * wave.channels));
    return wave;
}
} // namespace

Sound *Sound::open(const QString &path, QObject *parent)
{
    Wave wave = readWave(path);
    if (wave.samples.isEmpty())
        return nullptr;
    return new Sound(std::move(wave.samples), wave.sampleRate, wave.channels, parent);
}

Sound::Sound(QByteArray samples, int sampleRate, int channels, QObject *parent)
    : QObject(parent)
    , m_samples(std::move(samples))
    , m_sampleRate(sampleRate)
    , m_channels(channels)
    , m_pulse(std::make_unique<PulseClient>("Velantoris sounds", [this](bool ready) { onConnection(ready); }))
{
    // Once m_pulse holds the client: the state handler reaches it through m_pulse.
    m_pulse->start();
}

Sound::~Sound()
{
    {
        PulseClient::Locker lock(*m_pulse);
        dropStream();
        m_pulse->setStateHandler(nullptr);
    }
    m_pulse.reset();
}

void Sound::SetVolume(int volume)
{
    m_volume = qBound(0, volume, 100);
}

void Sound::Play()
{
    ++m_plays;
    PulseClient::Locker lock(*m_pulse);
    m_playPending = true;
    m_pendingVolume = m_volume;
    if (m_stream && m_pulse->pa().stream_get_state(m_stream) == PA_STREAM_READY) {
        startPlaying();
        return;
    }
    if (m_stream && !PA_STREAM_IS_GOOD(m_pulse->pa().stream_get_state(m_stream)))
        dropStream();
    // Connecting (again) is left to the loop's thread: the click never waits for a server.
    if (m_pulse->isReady()) {
        if (!m_stream)
            openStream();
    } else {
        m_pulse->connect();
    }
}

void Sound::onConnection(bool ready)
{
    if (!ready) {
        dropStream();
        m_playPending = false;
        return;
    }
    // Opened now, the stream is ready for the first play, which then asks the server nothing.
    if (!m_stream)
        openStream();
}

void Sound::openStream()
{
    const PulseLibrary &pa = m_pulse->pa();
    const pa_sample_spec spec{PA_SAMPLE_S16LE, uint32_t(m_sampleRate), uint8_t(m_channels)};
    m_stream = pa.stream_new(m_pulse->context(), "Click", &spec, nullptr);
    if (!m_stream)
        return;
    pa.stream_set_state_callback(
        m_stream,
        [](pa_stream *stream, void *data) {
            auto *self = static_cast<Sound *>(data);
            const pa_stream_state_t state = self->m_pulse->pa().stream_get_state(stream);
            if (state == PA_STREAM_READY && self->m_playPending)
                self->startPlaying();
            else if (!PA_STREAM_IS_GOOD(state))
                self->m_playPending = false; // dropped at the next play
        },
        this);
    // Room for the whole sound, so that it goes out in one write.
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(m_samples.size());
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(-1);
    // Corked until a play: an idle stream must leave the output free to suspend.
    if (pa.stream_connect_playback(m_stream, nullptr, &attr, PA_STREAM_START_CORKED, nullptr, nullptr) < 0)
        dropStream();
}

void Sound::dropStream()
{
    if (!m_stream)
        return;
    const PulseLibrary &pa = m_pulse->pa();
    cancelDrain();
    pa.stream_set_state_callback(m_stream, nullptr, nullptr);
    pa.stream_disconnect(m_stream);
    pa.stream_unref(m_stream);
    m_stream = nullptr;
}

void Sound::startPlaying()
{
    m_playPending = false;
    QByteArray scaled = m_samples;
    auto *samples = reinterpret_cast<qint16 *>(scaled.data());
    for (qsizetype i = 0; i < scaled.size() / 2; ++i) {
        const qint16 value = qFromLittleEndian(samples[i]);
        samples[i] = qToLittleEndian(qint16(value * m_pendingVolume / 100));
    }
    // Uncorked for the play; what is left of the previous play is dropped; the server then
    // plays everything written without waiting for its buffer to fill. The server takes the
    // requests in this order, in one go.
    cancelDrain();
    const PulseLibrary &pa = m_pulse->pa();
    if (pa_operation *op = pa.stream_cork(m_stream, 0, nullptr, nullptr))
        pa.operation_unref(op);
    if (pa_operation *op = pa.stream_flush(m_stream, nullptr, nullptr))
        pa.operation_unref(op);
    if (pa.stream_write(m_stream, scaled.constData(), size_t(scaled.size()), nullptr, 0,
                        PA_SEEK_RELATIVE)
        < 0) {
        // Nothing to play: an uncorked stream would keep the output busy until the next play.
        cork();
        return;
    }
    const auto started = [](pa_stream *, int success, void *data) {
        if (!success)
            return;
        auto *self = static_cast<Sound *>(data);
        const qint64 at = QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
        QMetaObject::invokeMethod(self, [self, at] { Q_EMIT self->playing(at); }, Qt::QueuedConnection);
    };
    if (pa_operation *op = pa.stream_trigger(m_stream, started, this))
        pa.operation_unref(op);
    // Corked again once the server has played it all, unless another play came meanwhile
    // (which cancels this drain).
    m_drain = pa.stream_drain(
        m_stream, [](pa_stream *, int, void *data) { static_cast<Sound *>(data)->onDrained(); }, this);
}

void Sound::cork()
{
    const PulseLibrary &pa = m_pulse->pa();
    if (pa_operation *op = pa.stream_cork(m_stream, 1, nullptr, nullptr))
        pa.operation_unref(op);
}

void Sound::cancelDrain()
{
    if (!m_drain)
        return;
    // Its callback is not called from now on, not even for an answer already on its way.
    m_pulse->pa().operation_cancel(m_drain);
    m_pulse->pa().operation_unref(m_drain);
    m_drain = nullptr;
}

void Sound::onDrained()
{
    // Only the newest play's drain calls back: a cancelled one never does.
    m_pulse->pa().operation_unref(m_drain);
    m_drain = nullptr;
    // Failed or not: a drain fails when the server has not answered it for 30 s or has ended
    // the stream, and either way nothing is left to play.
    cork();
}
