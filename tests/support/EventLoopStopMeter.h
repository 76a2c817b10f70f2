#pragma once
// Measures how long the event loop of the calling thread stops: a heartbeat timer beats
// every 10 ms, and the time between two beats is a stop, seen on two clocks: the wall
// clock, and the processor time the thread spent between the two beats (its work).
//
// What it does not measure: how long the program itself held the loop. On a shared virtual
// machine the host takes the processor away now and then and bills the pause (20-150 ms)
// to whichever thread ran, so the thread's processor time jumps as much as the wall
// clock; a busy machine adds its waits to the wall clock, and a stopped process
// (pauses.sh) its stop. The processor time leaves out the waits for a processor, for a
// stopped process and for other programs (a server's answer), and nothing more. One long
// stop therefore says nothing: the measurement is cut into windows (of windowMs each, or
// at nextWindow() or resume(), one per press), and a stall counts only when it repeats, in
// more than half of the windows and in two at least (RepeatedStall), as a real stall does
// at every blink or press.
//
//     EventLoopStopMeter meter;
//     meter.setWindowMs(500);
//     meter.start();
//     ... clicks, QTest::qWait ...
//     meter.stop();
//     qInfo("%s", qPrintable(meter.figures()));
//     QVERIFY2(!meter.stallRepeats(50, EventLoopStopMeter::Work), qPrintable(meter.figures()));
#include "support/RepeatedStall.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <numeric>
#include <time.h>

class EventLoopStopMeter {
public:
    static constexpr int kBeatMs = 10;
    enum Clock { Wall, Work };

    EventLoopStopMeter()
    {
        m_beat.setInterval(kBeatMs);
        m_beat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_beat, &QTimer::timeout, &m_beat, [this] { beat(); });
    }

    // Windows of this length, closed at the first beat past it; 0 (the default): only
    // nextWindow() closes one.
    void setWindowMs(int ms) { m_windowMs = ms; }

    void start()
    {
        m_windows.clear();
        m_windows.append(Window{});
        m_clock.start();
        m_lastNs = m_windowStartNs = m_clock.nsecsElapsed();
        m_lastWorkNs = threadTimeNs();
        m_beat.start();
    }

    // Closes the current window with a beat and opens the next.
    void nextWindow()
    {
        beat();
        m_windows.append(Window{});
        m_windowStartNs = m_lastNs;
    }

    void stop()
    {
        beat();
        m_beat.stop();
    }

    // Measures again after a stop, in a window of its own: the time in between counts in
    // no window (a pause between two presses, where the test itself waits).
    void resume()
    {
        m_windows.append(Window{});
        m_lastNs = m_windowStartNs = m_clock.nsecsElapsed();
        m_lastWorkNs = threadTimeNs();
        m_beat.start();
    }

    int windowCount() const { return int(windowStopsMs(Wall).size()); }

    // Each window's longest stop on the clock, in ms (a window opened by the last beat and
    // never beaten in is none).
    QList<qint64> windowStopsMs(Clock clock) const
    {
        QList<qint64> stops;
        for (const Window &w : m_windows)
            if (w.beats > 0)
                stops.append((clock == Wall ? w.longestNs : w.longestWorkNs) / 1000000);
        return stops;
    }

    // True when stops over the bound came back: in more than half of the windows (or the
    // share given), and in two at least.
    bool stallRepeats(qint64 boundMs, Clock clock, double share = 0.5) const
    {
        return RepeatedStall::repeats(windowStopsMs(clock), boundMs, share);
    }

    // Each window's longest stop, on the wall clock and in work, for qInfo or a message.
    QString figures() const
    {
        return QStringLiteral("longest stop of each of %1 windows (%2 beats), wall clock: %3; work: %4")
            .arg(windowCount())
            .arg(std::accumulate(m_windows.begin(), m_windows.end(), 0, [](int n, const Window &w) { return n + w.beats; }))
            .arg(RepeatedStall::list(windowStopsMs(Wall)), RepeatedStall::list(windowStopsMs(Work)));
    }

private:
    struct Window {
        qint64 longestNs = 0;
        qint64 longestWorkNs = 0;
        int beats = 0;
    };

    void beat()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 work = threadTimeNs();
        Window &w = m_windows.last();
        w.longestNs = std::max(w.longestNs, now - m_lastNs);
        w.longestWorkNs = std::max(w.longestWorkNs, work - m_lastWorkNs);
        ++w.beats;
        m_lastNs = now;
        m_lastWorkNs = work;
        if (m_windowMs > 0 && now - m_windowStartNs >= qint64(m_windowMs) * 1000000) {
            m_windows.append(Window{});
            m_windowStartNs = now;
        }
    }

    static qint64 threadTimeNs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }

    QTimer m_beat;
    QElapsedTimer m_clock;
    int m_windowMs = 0;
    qint64 m_lastNs = 0;
    qint64 m_lastWorkNs = 0;
    qint64 m_windowStartNs = 0;
    QList<Window> m_windows;
};
