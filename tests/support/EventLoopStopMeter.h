#pragma once
// Measures how long the event loop of the calling thread stops: a heartbeat timer beats
// every 10 ms, and the longest time between two beats is the longest stop. On a busy
// machine the wall clock also counts the time the thread waits for a processor, or for
// another process to answer; longestWorkMs() counts only the processor time the thread
// spent between two beats, the stop that the program's own work makes, which stays the
// same however busy the machine is.
//
//     EventLoopStopMeter meter;
//     meter.start();
//     ... clicks, QTest::qWait ...
//     meter.stop();
//     qInfo("longest stop %lld ms of work", meter.longestWorkMs());
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <vector>
#include <time.h>

class EventLoopStopMeter {
public:
    static constexpr int kBeatMs = 10;
    // Stops longer than this are kept one by one.
    static constexpr qint64 kKeptStopNs = 20 * 1000000;

    EventLoopStopMeter()
    {
        m_beat.setInterval(kBeatMs);
        m_beat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_beat, &QTimer::timeout, &m_beat, [this] { beat(); });
    }

    void start()
    {
        m_longest = m_longestWork = 0;
        m_beats = 0;
        m_stops.clear();
        m_clock.start();
        m_lastNs = m_clock.nsecsElapsed();
        m_lastWorkNs = threadTimeNs();
        m_beat.start();
    }

    void stop()
    {
        beat();
        m_beat.stop();
    }

    // The longest time between two beats, as the clock on the wall saw it.
    qint64 longestStopMs() const { return m_longest / 1000000; }
    // How many times the loop stopped longer than the bound (wall clock). The machine takes
    // the processor away for tens of milliseconds now and then: one such stop may be the
    // machine's, a second in the same stretch is the program's.
    int stopsLongerThan(qint64 boundMs) const
    {
        return int(std::count_if(m_stops.begin(), m_stops.end(), [boundMs](qint64 ns) { return ns / 1000000 > boundMs; }));
    }
    // The most processor time the thread spent between two beats.
    qint64 longestWorkMs() const { return m_longestWork / 1000000; }
    int beats() const { return m_beats; }

private:
    void beat()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 work = threadTimeNs();
        m_longest = std::max(m_longest, now - m_lastNs);
        if (now - m_lastNs > kKeptStopNs)
            m_stops.push_back(now - m_lastNs);
        m_longestWork = std::max(m_longestWork, work - m_lastWorkNs);
        m_lastNs = now;
        m_lastWorkNs = work;
        ++m_beats;
    }

    static qint64 threadTimeNs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }

    QTimer m_beat;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_lastWorkNs = 0;
    qint64 m_longest = 0;
    qint64 m_longestWork = 0;
    int m_beats = 0;
    std::vector<qint64> m_stops;
};
