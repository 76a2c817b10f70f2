#pragma once
// The one libespeak-ng engine of the process. It lists the installed voices once, from
// espeak-ng's voice files, and is initialised once, on its worker thread, in retrieval mode
// (audio comes back through a callback instead of being played by espeak-ng). Every
// espeak-ng call after the listing is made by that one worker thread, which loads an
// utterance's voice and hands its text to espeak-ng (a long text in pieces); espeak-ng's
// own thread then synthesizes it clause by clause and the callback streams the samples into
// the utterance's SpeechAudioStream. The worker waits until
// espeak-ng has finished a message before it touches the engine again, because a voice
// change during synthesis would change (and free) what espeak-ng's thread is using. That
// wait has bounds: a synthesis that stops moving is aborted, and one that still does not
// end is given up, so that a stuck synthesizer blocks neither later utterances nor the end
// of the process. The worker, and espeak-ng's thread with it, stop when the application
// object ends.
#include "platform/speech/NSVoiceMBS.h"

#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

class QThread;
class SpeechAudioStream;

Q_DECLARE_LOGGING_CATEGORY(lcSpeech)

class EspeakEngine {
public:
    static EspeakEngine &instance();
    // Starts making the engine on a thread of its own, once the application object exists:
    // making it loads libespeak-ng, and listing the voices reads every voice file. The first
    // instance() call waits for it if need be. Without the library the engine has no voice.
    static void startMaking();
    // Starts loading libespeak-ng, with its audio libraries, on a thread of its own. It makes
    // no Qt object, so the start-up calls it first, while the application object is made:
    // later the loading would hold up the window's own library loads.
    static void loadLibraryAhead();

    // Test hook: makes the engine read its voices from another espeak-ng data folder (an
    // empty folder gives an engine without any voice). Effective only before the first
    // instance() call of the process.
    static void setDataPath(const QString &espeakDataPath);

    // espeak-ng synthesizes at this rate, 16-bit mono, with every voice it lists.
    static constexpr int kSampleRate = 22050;

    // False when there is no voice or espeak-ng could not be initialised: nothing can be
    // spoken. Utterances queued while the initialisation still runs wait for it.
    bool isReady() const { return !m_voices.isEmpty() && !m_failed; }
    int sampleRate() const { return kSampleRate; }
    const QList<NSVoiceMBS> &voices() const { return m_voices; }
    bool hasVoice(const QString &identifier) const { return m_voiceIndex.contains(identifier); }
    // The voice of that identifier, or null.
    const NSVoiceMBS *findVoice(const QString &identifier) const
    {
        const auto it = m_voiceIndex.constFind(identifier);
        return it == m_voiceIndex.cend() ? nullptr : &m_voices.at(*it);
    }
    // The voice espeak-ng uses when none is chosen (its "en" voice), empty without voices.
    QString defaultVoiceIdentifier() const { return m_defaultVoice; }

    // Queues a text for synthesis with a voice (empty for the default voice). The samples
    // go into the stream; the stream's writing is finished when synthesis ends or when the
    // stream was aborted. Never blocks.
    void synthesize(const QString &text, const QString &voiceIdentifier,
                    std::shared_ptr<SpeechAudioStream> stream);

    // Loads the voice into espeak-ng on the worker and tells whether espeak-ng now speaks
    // with it. Waits for the synthesis in progress, so it is meant for checks while idle.
    bool loadVoice(const QString &identifier, int timeoutMs = 5000);
    // Has the worker load the voice (empty: the default voice) before it is needed, so that
    // the next utterance in it starts without loading it. Never blocks.
    void loadVoiceAhead(const QString &voiceIdentifier);

    // Waits until the worker has nothing queued or in progress; false on timeout.
    bool waitUntilIdle(int timeoutMs);

private:
    ~EspeakEngine();
    // Stops the worker, waiting a bounded time, and not at all while espeak-ng still
    // starts; false when it did not stop.
    bool shutDown();
    struct Job;

    EspeakEngine();
    EspeakEngine(const EspeakEngine &) = delete;
    EspeakEngine &operator=(const EspeakEngine &) = delete;

    // Worker thread, before its first job.
    void initialise(const QByteArray &path);
    void runWorker();
    void speak(const Job &job);
    // Hands one piece of text to espeak-ng and waits until espeak-ng has finished with it;
    // false when espeak-ng refused it.
    bool synthesizePiece(const std::shared_ptr<SpeechAudioStream> &stream, const QString &piece);
    bool applyVoice(const QString &identifier);
    // Called on espeak-ng's thread for the piece queued with that token.
    int onSynthesized(quintptr piece, const short *samples, int count, bool messageTerminated);
    friend struct EspeakCallbacks;

    QList<NSVoiceMBS> m_voices;
    QHash<QString, qsizetype> m_voiceIndex;
    QString m_defaultVoice;
    QString m_loadedVoice; // worker thread only

    // Standard primitives, whose waits thread sanitizers understand.
    std::mutex m_mutex; // guards everything below
    std::condition_variable m_jobAvailable;
    std::condition_variable m_messageEnded;
    std::condition_variable m_idle;
    QList<Job> m_jobs;
    bool m_busy = false;
    bool m_quit = false;
    bool m_initialised = false;
    std::atomic<bool> m_failed = false; // the initialisation failed; read without the lock
    bool m_messageTerminated = false;
    bool m_abandoned = false;      // a message was given up; espeak-ng may still be in it
    quintptr m_pieceToken = 0;     // the piece whose callbacks are awaited
    std::chrono::steady_clock::time_point m_lastProgress;
    std::shared_ptr<SpeechAudioStream> m_current; // the stream espeak-ng's thread writes to
    QThread *m_worker = nullptr;
};
