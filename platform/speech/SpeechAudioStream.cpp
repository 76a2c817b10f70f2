/*
 * A fixed ring of bytes guarded by one mutex: m_head and m_count mark the filled region, wrapping
 * modulo the capacity. The writer waits on a condition variable for free space, which consume and
 * abort signal; the reader side never waits.
 */
#include "platform/speech/SpeechAudioStream.h"

#include <algorithm>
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
        m_spaceAvailable.wait(lock, [&] { return m_aborted || m_count < capacity; });
        if (m_aborted)
            return false;
        const qsizetype tail = (m_head + m_count) % capacity;
        // Each pass copies the smallest of what remains, the free space and the run up to the
        // array's end; e.g. capacity 8, head 6, count 1: tail 7, chunk at most 1, and the next
        // pass continues at index 0.
        const qsizetype chunk = std::min({length, capacity - m_count, capacity - tail});
        std::memcpy(m_ring.data() + tail, data, size_t(chunk));
        m_count += chunk;
        data += chunk;
        length -= chunk;
    }
    return true;
}

void SpeechAudioStream::finishWriting()
{
    std::unique_lock lock(m_mutex);
    m_writingFinished = true;
}

qsizetype SpeechAudioStream::peek(char *data, qsizetype maxLength) const
{
    std::unique_lock lock(m_mutex);
    const qsizetype capacity = m_ring.size();
    const qsizetype length = std::min(maxLength, m_count);
    const qsizetype first = std::min(length, capacity - m_head);
    std::memcpy(data, m_ring.constData() + m_head, size_t(first));
    // This copies the part that wrapped to the array's start; it is zero bytes when nothing wraps.
    std::memcpy(data + first, m_ring.constData(), size_t(length - first));
    return length;
}

void SpeechAudioStream::consume(qsizetype length)
{
    std::unique_lock lock(m_mutex);
    length = std::clamp<qsizetype>(length, 0, m_count);
    if (length == 0)
        return;
    m_head = (m_head + length) % m_ring.size();
    m_count -= length;
    m_spaceAvailable.notify_all();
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
    m_spaceAvailable.notify_all();
}

bool SpeechAudioStream::isAborted() const
{
    std::unique_lock lock(m_mutex);
    return m_aborted;
}
