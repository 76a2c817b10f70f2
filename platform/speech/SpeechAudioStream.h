#pragma once
// The bounded hand-over of one utterance's audio between the synthesizer's thread (the
// writer) and the audio output (the reader). Synthesis runs far faster than real time, so
// the writer blocks while the buffer is full: a long text never holds more than the
// buffer's capacity in memory. abort() drops what is buffered and releases a blocked writer
// at once, which is how an utterance is cut short.
#include <QByteArray>
#include <condition_variable>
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

    // Reader side; never blocks. peek copies up to maxLength of the oldest bytes and leaves
    // them in the buffer; consume then removes what the output really took, so that bytes
    // the output refused are offered again at the next peek.
    qsizetype peek(char *data, qsizetype maxLength) const;
    void consume(qsizetype length);
    // Writing is finished and everything written has been consumed.
    bool isDrained() const;

    // Drops the buffered data, wakes a blocked writer and makes every later write fail.
    void abort();
    bool isAborted() const;

private:
    // Standard primitives rather than QMutex/QWaitCondition: thread sanitizers understand
    // their waits, so the hand-over between the threads can be checked.
    mutable std::mutex m_mutex;
    std::condition_variable m_spaceAvailable;
    QByteArray m_ring;
    qsizetype m_head = 0;  // next byte to read
    qsizetype m_count = 0; // bytes stored
    bool m_aborted = false;
    bool m_writingFinished = false;
};
