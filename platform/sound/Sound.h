#pragma once
// A short sound of the bundle (a 16-bit PCM WAV file, read once), played on the sound
// server's default output through a connection of our own, begun as soon as the sound is
// opened. Playing never waits for the server: the samples go out from the connection's
// thread as soon as it is ready, and a server that is gone or does not answer leaves the
// sound unheard, nothing more. The stream is opened ahead, corked, and uncorked only while
// it plays: a stream that is not corked keeps the output busy, and a server that suspends
// idle outputs (a laptop's sound card, which then saves power and stops hissing) could
// never do so while the application runs. It is corked again when the server says the
// newest play has drained, however quickly the plays came, or at once when a play could
// not be written.
#include <QByteArray>
#include <QObject>
#include <memory>

class PulseClient;
struct pa_operation;
struct pa_stream;

class Sound : public QObject {
    Q_OBJECT
public:
    // Null when the file is missing, unreadable or not a 16-bit PCM WAV file.
    static Sound *open(const QString &path, QObject *parent = nullptr);
    ~Sound() override;

    // 0 to 100; stays on the object for later players.
    void SetVolume(int volume);
    // Starts the sound from its beginning (cutting off a play of it still sounding).
    void Play();
    qint64 playCount() const { return m_plays; }

Q_SIGNALS:
    // The server has taken a play and is playing it (it answered the play's last request)
    // at that moment of the monotonic clock, QDeadlineTimer::current()'s, in nanoseconds
    // (for measurements).
    void playing(qint64 atNsecs);

private:
    Sound(QByteArray samples, int sampleRate, int channels, QObject *parent);
    // Loop thread, locked.
    void onConnection(bool ready);
    void openStream();
    void dropStream();
    void startPlaying();
    void cork();
    // Forgets the drain in progress, whose answer then never comes.
    void cancelDrain();
    // Loop thread, locked: the newest play has been heard to its end.
    void onDrained();

    const QByteArray m_samples; // 16-bit little-endian, interleaved
    const int m_sampleRate;
    const int m_channels;
    int m_volume = 100;
    qint64 m_plays = 0;

    // Guarded by the client's lock.
    pa_stream *m_stream = nullptr;
    bool m_playPending = false;
    int m_pendingVolume = 100;
    // The newest play's drain, until the server answers it. Only one is ever asked for: the
    // server answers only the newest drain of a stream, and libpulse ends an older one after
    // 30 s only, as failed.
    pa_operation *m_drain = nullptr;

    // Made last and started once stored: its thread calls onConnection, which reaches the
    // client through this pointer.
    std::unique_ptr<PulseClient> m_pulse;
};
