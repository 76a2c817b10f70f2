/*
 * Passes audio bytes from a producing thread to a consumer through a fixed ring buffer guarded by
 * one mutex. write blocks while the ring is full, read takes whatever is there without waiting,
 * and finishWriting marks the end so isDrained can tell when the consumer is done. abort empties
 * the ring and releases a blocked writer. The notifier tells the consumer when data arrives in an
 * empty ring or writing ends.
 */
#include "platform/SpeechAudioStream.h"

#include <algorithm>
#include <chrono>
#include <cstring>

SpeechAudioStream::SpeechAudioStream(qsizetype capacityBytes)
    : m_ring(std::max<qsizetype>(capacityBytes, 2), Qt::Uninitialized)
{
}

bool SpeechAudioStream::write(const char *data, qsizetype length)
{
    std::unique_lock lock(m_mutex);
    const qsizetype capacity = m_ring.size();
    while (length > 0) {
        // Blocks while the ring is full until read frees space or abort is called.
        m_spaceAvailable.wait(lock, [&] { return m_aborted || m_count < capacity; });
        if (m_aborted)
            return false;
        const bool wasEmpty = m_count == 0;
        const qsizetype tail = (m_head + m_count) % capacity;
        // Each copy stops at the end of the buffer; the next pass wraps. Example: capacity 8, head
        // 6, one byte stored, five to write: tail 7, the first chunk is 1 byte, then tail 0 and a
        // chunk of 4.
        const qsizetype chunk = std::min({length, capacity - m_count, capacity - tail});
        std::memcpy(m_ring.data() + tail, data, size_t(chunk));
        m_count += chunk;
        data += chunk;
        length -= chunk;
        // The consumer is told only when the ring goes from empty to holding data.
        if (wasEmpty)
            notifyLocked();
    }
    return true;
}

void SpeechAudioStream::finishWriting()
{
    std::unique_lock lock(m_mutex);
    if (m_writingFinished)
        return;
    m_writingFinished = true;
    m_writingFinishedCondition.notify_all();
    // The notifier runs while the mutex is held, so it must not call back into this stream's
    // locking methods.
    notifyLocked();
}

qsizetype SpeechAudioStream::read(char *data, qsizetype maxLength)
{
    std::unique_lock lock(m_mutex);
    const qsizetype capacity = m_ring.size();
    qsizetype copied = 0;
    // Never waits: an empty ring returns 0 at once.
    while (copied < maxLength && m_count > 0) {
        const qsizetype chunk = std::min({maxLength - copied, m_count, capacity - m_head});
        std::memcpy(data + copied, m_ring.constData() + m_head, size_t(chunk));
        m_head = (m_head + chunk) % capacity;
        m_count -= chunk;
        copied += chunk;
    }
    // Wakes a writer that is blocked on a full ring.
    if (copied > 0)
        m_spaceAvailable.notify_all();
    return copied;
}

qsizetype SpeechAudioStream::bytesAvailable() const
{
    std::unique_lock lock(m_mutex);
    return m_count;
}

bool SpeechAudioStream::isWritingFinished() const
{
    std::unique_lock lock(m_mutex);
    return m_writingFinished;
}

bool SpeechAudioStream::isDrained() const
{
    std::unique_lock lock(m_mutex);
    return m_writingFinished && m_count == 0;
}

void SpeechAudioStream::abort()
{
    std::unique_lock lock(m_mutex);
    m_aborted = true;
    m_head = 0;
    m_count = 0;
    // A later write returns false at once, and no notification follows the abort.
    m_notifier = nullptr;
    m_spaceAvailable.notify_all();
}

bool SpeechAudioStream::isAborted() const
{
    std::unique_lock lock(m_mutex);
    return m_aborted;
}

bool SpeechAudioStream::waitForWritingFinished(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return m_writingFinishedCondition.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                               [this] { return m_writingFinished; });
}

void SpeechAudioStream::setNotifier(std::function<void()> notifier)
{
    std::unique_lock lock(m_mutex);
    // After an abort no notifier is kept.
    m_notifier = m_aborted ? nullptr : std::move(notifier);
}

void SpeechAudioStream::notifyLocked()
{
    if (m_notifier)
        m_notifier();
}
