#pragma once
// The audio side of speaking: one utterance plays at a time in the process, on a playback
// stream of the sound server's default output. A new utterance, from any synthesizer
// object, cuts off the one playing. The samples that synthesis streams into the utterance's
// SpeechAudioStream go on to the server from the connection's own thread, as fast as the
// server takes them, so a busy GUI thread never starves the sound. The playback decides how
// the utterance ended: spoken to its end once the server has played every sample, or cut
// off (stopped, replaced, or the server lost). The owner hears of it exactly once, through a
// queued call on the GUI thread; an owner deleted in between hears nothing.
//
// Every start asks the server again, connecting afresh when the last connection is gone,
// so speech comes back at the first Read after a sound server answers again.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class PulseClient;
class SpeechAudioStream;
struct pa_stream;
struct pa_time_event;

class SpeechPlayback : public QObject {
    Q_OBJECT
public:
    // The playback of the process, made on first use on the GUI thread as a child of the
    // application object; null without an application object.
    static SpeechPlayback *instance();
    // The playback if it exists (it is gone once the application object is).
    static SpeechPlayback *existing();

    ~SpeechPlayback() override;

    // Speaks the text with the voice (empty: the default voice) for the owner, cutting off
    // the utterance playing. onFinished(bool) is later called once on the GUI thread, unless
    // the owner is deleted first. Returns false, changing nothing but the utterance cut
    // off, when there is no voice or no sound server answers (within about a second); 
    // onFinished is then never called.
    bool start(QObject *owner, std::function<void(bool)> onFinished, const QString &text,
               const QString &voiceIdentifier);
    // Silences the owner's utterance at once; its onFinished(false) follows.
    void stop(const QObject *owner);
    // The owner is going away: silences its utterance without calling it back.
    void forget(const QObject *owner);
    bool isSpeaking(const QObject *owner) const;

Q_SIGNALS:
    // The first samples of an utterance were handed to the sound server at that moment of
    // the monotonic clock, QDeadlineTimer::current()'s, in nanoseconds (for measurements).
    void firstAudioWritten(qint64 atNsecs);

private:
    explicit SpeechPlayback(QObject *parent);

    bool openStream();
    // Locked: opens the speech stream on the connection, ready to take samples.
    bool connectStream(QDeadlineTimer deadline);
    void end(bool finished, bool notifyOwner);
    // Connection thread, locked.
    void feed();
    void dropStream();
    void postEnd(bool finished);

    static SpeechPlayback *s_instance;

    std::unique_ptr<PulseClient> m_pulse;
    int m_sampleRate = 0;
    QTimer m_drainLimit; // ends an utterance whose server never says it played everything

    // GUI thread: the utterance playing.
    bool m_active = false;
    QPointer<QObject> m_owner;
    const QObject *m_ownerAddress = nullptr; // compared after m_owner may have cleared
    std::function<void(bool)> m_onFinished;

    // Guarded by the connection's lock.
    quint64 m_utterance = 0;
    pa_stream *m_output = nullptr;
    pa_time_event *m_feedTimer = nullptr;
    std::shared_ptr<SpeechAudioStream> m_stream;
    QByteArray m_chunk;
    qint64 m_audioBytes = 0; // samples handed to the server, in bytes
    bool m_draining = false;
};
