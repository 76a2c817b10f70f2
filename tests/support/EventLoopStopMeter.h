#pragma once
// Measures how long the event loop of the calling thread stops: a heartbeat timer beats
// every 10 ms, and the longest time between two beats is the longest stop. On a busy
// machine the thread also stands still while it waits for a processor; the kernel counts
// that wait (the thread's run-queue time), and ownStop() leaves it out, so that a bound can
// be put on the stops the program makes itself, whatever else the machine runs.
//
//     EventLoopStopMeter meter;
//     meter.start();
//     ... clicks, QTest::qWait ...
//     meter.stop();
//     qInfo("longest stop %lld ms", meter.longestOwnStopMs());
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QTimer>
#include <algorithm>

class EventLoopStopMeter {
public:
    static constexpr int kBeatMs = 10;

    EventLoopStopMeter()
    {
        m_beat.setInterval(kBeatMs);
        m_beat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_beat, &QTimer::timeout, [this] { beat(); });
    }

    void start()
    {
        m_longest = m_longestOwn = 0;
        m_beats = 0;
        m_clock.start();
        m_lastNs = m_clock.nsecsElapsed();
        m_lastWaitNs = runQueueWaitNs();
        m_beat.start();
    }

    void stop()
    {
        beat();
        m_beat.stop();
    }

    // The longest time between two beats, as the clock on the wall saw it.
    qint64 longestStopMs() const { return m_longest / 1000000; }
    // The same without the time the thread waited for a processor.
    qint64 longestOwnStopMs() const { return m_longestOwn / 1000000; }
    int beats() const { return m_beats; }
    // Whether the kernel tells the run-queue time (else both figures are the wall clock's).
    static bool knowsRunQueueWait() { return QFile::exists(QStringLiteral("/proc/thread-self/schedstat")); }

private:
    void beat()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 wait = runQueueWaitNs();
        const qint64 gap = now - m_lastNs;
        m_longest = std::max(m_longest, gap);
        m_longestOwn = std::max(m_longestOwn, gap - std::clamp(wait - m_lastWaitNs, qint64(0), gap));
        m_lastNs = now;
        m_lastWaitNs = wait;
        ++m_beats;
    }

    // The second field of the thread's scheduler statistics: nanoseconds spent runnable but
    // not running.
    static qint64 runQueueWaitNs()
    {
        QFile stats(QStringLiteral("/proc/thread-self/schedstat"));
        if (!stats.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = stats.readAll().simplified().split(' ');
        return fields.size() >= 2 ? fields.at(1).toLongLong() : 0;
    }

    QTimer m_beat;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_lastWaitNs = 0;
    qint64 m_longest = 0;
    qint64 m_longestOwn = 0;
    int m_beats = 0;
};
