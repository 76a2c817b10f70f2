#include "platform/SpeechAudioStream.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <algorithm>
#include <cstring>

SpeechAudioStream::SpeechAudioStream(qsizetype capacityBytes)
    : m_ring(std::max<qsizetype>(capacityBytes, 2), Qt::Uninitialized)
{
}

bool SpeechAudioStream::write(const char *data, qsizetype length)
{
    QMutexLocker lock(&m_mutex);
    const qsizetype capacity = m_ring.size();
    while (length > 0) {
        while (!m_aborted && m_count == capacity)
            m_spaceAvailable.wait(&m_mutex);
        if (m_aborted)
            return false;
        const bool wasEmpty = m_count == 0;
        const qsizetype tail = (m_head + m_count) % capacity;
        const qsizetype chunk = std::min({length, capacity - m_count, capacity - tail});
        std::memcpy(m_ring.data() + tail, data, size_t(chunk));
        m_count += chunk;
        data += chunk;
        length -= chunk;
        if (wasEmpty)
            notifyLocked();
    }
    return true;
}

void SpeechAudioStream::finishWriting()
{
    QMutexLocker lock(&m_mutex);
    if (m_writingFinished)
        return;
    m_writingFinished = true;
    m_writingFinishedCondition.wakeAll();
    notifyLocked();
}

qsizetype SpeechAudioStream::read(char *data, qsizetype maxLength)
{
    QMutexLocker lock(&m_mutex);
    const qsizetype capacity = m_ring.size();
    qsizetype copied = 0;
    while (copied < maxLength && m_count > 0) {
        const qsizetype chunk = std::min({maxLength - copied, m_count, capacity - m_head});
        std::memcpy(data + copied, m_ring.constData() + m_head, size_t(chunk));
        m_head = (m_head + chunk) % capacity;
        m_count -= chunk;
        copied += chunk;
    }
    if (copied > 0)
        m_spaceAvailable.wakeAll();
    return copied;
}

qsizetype SpeechAudioStream::bytesAvailable() const
{
    QMutexLocker lock(&m_mutex);
    return m_count;
}

bool SpeechAudioStream::isWritingFinished() const
{
    QMutexLocker lock(&m_mutex);
    return m_writingFinished;
}

bool SpeechAudioStream::isDrained() const
{
    QMutexLocker lock(&m_mutex);
    return m_writingFinished && m_count == 0;
}

void SpeechAudioStream::abort()
{
    QMutexLocker lock(&m_mutex);
    m_aborted = true;
    m_head = 0;
    m_count = 0;
    m_notifier = nullptr;
    m_spaceAvailable.wakeAll();
}

bool SpeechAudioStream::isAborted() const
{
    QMutexLocker lock(&m_mutex);
    return m_aborted;
}

bool SpeechAudioStream::waitForWritingFinished(int timeoutMs)
{
    QMutexLocker lock(&m_mutex);
    QDeadlineTimer deadline(timeoutMs);
    while (!m_writingFinished) {
        if (!m_writingFinishedCondition.wait(&m_mutex, deadline))
            return m_writingFinished;
    }
    return true;
}

void SpeechAudioStream::setNotifier(std::function<void()> notifier)
{
    QMutexLocker lock(&m_mutex);
    m_notifier = m_aborted ? nullptr : std::move(notifier);
}

void SpeechAudioStream::notifyLocked()
{
    if (m_notifier)
        m_notifier();
}
