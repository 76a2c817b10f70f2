#pragma once
// The bounded hand-over of one utterance's audio between the synthesizer's thread (the
// writer) and the audio output on the GUI thread (the reader). Synthesis runs far faster
// than real time, so the writer blocks while the buffer is full: a long text never holds
// more than the buffer's capacity in memory. abort() drops what is buffered and releases a
// blocked writer at once, which is how an utterance is cut short.
#include <QByteArray>
#include <condition_variable>
#include <functional>
#include <mutex>

class SpeechAudioStream {
public:
    explicit SpeechAudioStream(qsizetype capacityBytes);
    SpeechAudioStream(const SpeechAudioStream &) = delete;
    SpeechAudioStream &operator=(const SpeechAudioStream &) = delete;

    // Writer side. Appends the bytes, waiting while the buffer is full; returns false (and
    // stores nothing more) once the stream was aborted.
    bool write(const char *data, qsizetype length);
    // The writer is done: no more data will come (whether it ended or was aborted).
    void finishWriting();

    // Reader side; never blocks. Returns the number of bytes copied.
    qsizetype read(char *data, qsizetype maxLength);
    qsizetype bytesAvailable() const;
    bool isWritingFinished() const;
    // Writing is finished and everything written has been read.
    bool isDrained() const;

    // Drops the buffered data, wakes a blocked writer and makes every later write fail.
    void abort();
    bool isAborted() const;

    // Waits until the writer has finished; false on timeout.
    bool waitForWritingFinished(int timeoutMs);

    // Called on the writer's thread when data arrives in an empty buffer and when writing
    // finishes, so that the reader need not poll for the first bytes. It runs under the
    // stream's lock: it must only post work elsewhere. abort() removes it.
    void setNotifier(std::function<void()> notifier);

private:
    void notifyLocked();

    // Standard primitives rather than QMutex/QWaitCondition: thread sanitizers understand
    // their waits, so the hand-over between the threads can be checked.
    mutable std::mutex m_mutex;
    std::condition_variable m_spaceAvailable;
    std::condition_variable m_writingFinishedCondition;
    QByteArray m_ring;
    qsizetype m_head = 0;  // next byte to read
    qsizetype m_count = 0; // bytes stored
    bool m_aborted = false;
    bool m_writingFinished = false;
    std::function<void()> m_notifier;
};
