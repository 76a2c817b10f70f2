#pragma once
// The audio side of speaking, on the GUI thread: one utterance plays at a time in the
// process, through one QAudioSink on the default output device. A new utterance, from any
// synthesizer object, cuts off the one playing. The playback moves the samples that
// synthesis streams into the utterance's SpeechAudioStream on to the sound server as fast as
// the server takes them, and decides how the utterance ended: spoken to its end once the
// server has played every sample, or cut off. The owner hears of it exactly once, through a
// queued call on the GUI thread; an owner deleted in between hears nothing.
#include <QAudioDevice>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class QAudioSink;
class QIODevice;
class SpeechAudioStream;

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
    // the owner is deleted first. Returns false at once, changing nothing, when there is no
    // voice or no audio output; onFinished is then never called.
    bool start(QObject *owner, std::function<void(bool)> onFinished, const QString &text,
               const QString &voiceIdentifier);
    // Silences the owner's utterance at once; its onFinished(false) follows.
    void stop(const QObject *owner);
    // The owner is going away: silences its utterance without calling it back.
    void forget(const QObject *owner);
    bool isSpeaking(const QObject *owner) const;

Q_SIGNALS:
    // The first samples of an utterance were handed to the sound server (for measurements).
    void firstAudioWritten();

private:
    explicit SpeechPlayback(QObject *parent);

    void ensureSink(const QAudioDevice &device);
    void pump();
    void writeSilence();
    void end(bool finished, bool notifyOwner);
    qint64 durationUSecs(qint64 bytes) const;

    static SpeechPlayback *s_instance;

    QAudioSink *m_sink = nullptr;
    QAudioDevice m_sinkDevice;
    int m_sampleRate = 0;
    QTimer m_pumpTimer;
    QByteArray m_chunk;

    // The utterance playing.
    bool m_active = false;
    quint64 m_utterance = 0;
    QPointer<QObject> m_owner;
    const QObject *m_ownerAddress = nullptr; // compared after m_owner may have cleared
    std::function<void(bool)> m_onFinished;
    std::shared_ptr<SpeechAudioStream> m_stream;
    QIODevice *m_output = nullptr;
    qint64 m_audioBytes = 0;   // samples handed to the server, in bytes
    qint64 m_silenceLeft = -1; // trailing silence still to write; -1 until synthesis ended
    QElapsedTimer m_drainClock;
    qint64 m_drainLimitMs = 0;
};
