#pragma once
// Measures how long the event loop of the calling thread stops: a heartbeat timer beats
// every 10 ms, and the time between two beats is a stop, seen on two clocks: the wall
// clock, and the processor time the thread spent between the two beats (its work).
//
// What it does not measure: how long the program itself held the loop. On a shared virtual
// machine the host takes the processor away now and then and bills the pause (20-200 ms)
// to whichever thread ran, so the thread's processor time jumps as much as the wall
// clock; a busy machine adds its waits to the wall clock, and a stopped process
// (pauses.sh) its stop. The processor time leaves out the waits for a processor, for a
// stopped process and for other programs (a server's answer), but also a sleep or a
// blocking wait of the program's own: a check of work needs a check of the wall clock
// beside it, with a bound above the machine's waits. So that a stall of the program is told
// from a pause of the machine, the measurement is cut into windows (of windowMs each, or at
// nextWindow() or resume(), one per press), and a stall counts only when it repeats, in more
// than half of the windows and in two at least (RepeatedStall), as a real stall does at
// every blink or press; one stop of a second or more, which no pause of the machine makes,
// fails at once. A last window of windowMs shorter than half a window (what was left when
// the meter stopped) counts only for that second: it holds too few beats to show a repeat.
//
// Start the meter before what it judges: before the event loop runs, to judge a start-up
// (whose first turns of the loop are where a wait for a server would hold it), and before
// the press, to judge a press.
//
//     EventLoopStopMeter meter;
//     meter.setWindowMs(500);
//     meter.start();
//     ... clicks, QTest::qWait ...
//     meter.stop();
//     qInfo("%s", qPrintable(meter.figures()));
//     QVERIFY2(!meter.stallRepeats(25, EventLoopStopMeter::Work), qPrintable(meter.figures()));
//     QVERIFY2(!meter.stallRepeats(200, EventLoopStopMeter::Wall), qPrintable(meter.figures()));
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

    // Starts measuring; the first stop ends at the first beat, when the loop first turns.
    void start()
    {
        m_windows.clear();
        m_clock.start();
        m_lastNs = m_clock.nsecsElapsed();
        m_lastWorkNs = threadTimeNs();
        openWindow();
        m_beat.start();
    }

    // Closes the current window with a beat and opens the next.
    void nextWindow()
    {
        beat();
        openWindow();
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
        m_lastNs = m_clock.nsecsElapsed();
        m_lastWorkNs = threadTimeNs();
        openWindow();
        m_beat.start();
    }

    int windowCount() const { return int(windowStopsMs(Wall).size()); }

    // Each window's longest stop on the clock, in ms: a window never beaten in is none, nor
    // is a last window shorter than half of windowMs.
    QList<qint64> windowStopsMs(Clock clock) const
    {
        QList<qint64> stops;
        for (qsizetype i = 0; i < m_windows.size(); ++i)
            if (counts(i))
                stops.append(longestMs(m_windows.at(i), clock));
        return stops;
    }

    // The longest stop of the whole measurement on the clock, in ms, windows left out
    // included.
    qint64 longestStopMs(Clock clock) const
    {
        qint64 longest = 0;
        for (const Window &w : m_windows)
            longest = std::max(longest, longestMs(w, clock));
        return longest;
    }

    // True when the loop stalled: at once for one stop of a second or more (on the wall
    // clock, which a stop in work never passes); else when stops over the bound on the
    // clock came back, in more than half of the windows (or the share given), and in two
    // at least.
    bool stallRepeats(qint64 boundMs, Clock clock, double share = 0.5) const
    {
        return longestStopMs(Wall) >= RepeatedStall::kOneStopFailsMs
            || RepeatedStall::repeats(windowStopsMs(clock), boundMs, share);
    }

    // Each window's longest stop, on the wall clock and in work, for qInfo or a message.
    QString figures() const
    {
        QString text = QStringLiteral("longest stop of each of %1 windows (%2 beats), wall clock: %3; work: %4")
                           .arg(windowCount())
                           .arg(std::accumulate(m_windows.begin(), m_windows.end(), 0,
                                                [](int n, const Window &w) { return n + w.beats; }))
                           .arg(RepeatedStall::list(windowStopsMs(Wall)), RepeatedStall::list(windowStopsMs(Work)));
        for (qsizetype i = 0; i < m_windows.size(); ++i) {
            const Window &w = m_windows.at(i);
            if (w.beats > 0 && !counts(i))
                text += QStringLiteral("; a last window of %1 ms left out, its longest stop %2 ms")
                            .arg((w.endNs - w.startNs) / 1000000)
                            .arg(longestMs(w, Wall));
        }
        if (const qint64 longest = longestStopMs(Wall); longest >= RepeatedStall::kOneStopFailsMs)
            text += QStringLiteral("; one stop of %1 ms, a second or more").arg(longest);
        return text;
    }

private:
    struct Window {
        qint64 startNs = 0;
        qint64 endNs = 0; // at its last beat
        qint64 longestNs = 0;
        qint64 longestWorkNs = 0;
        int beats = 0;
    };

    static qint64 longestMs(const Window &w, Clock clock)
    {
        return (clock == Wall ? w.longestNs : w.longestWorkNs) / 1000000;
    }

    // Whether window i is one of the measurement's windows: beaten in, and, when it is the
    // last of windows of windowMs, half a window long at least.
    bool counts(qsizetype i) const
    {
        const Window &w = m_windows.at(i);
        if (w.beats == 0)
            return false;
        const bool last = std::none_of(m_windows.begin() + i + 1, m_windows.end(),
                                       [](const Window &later) { return later.beats > 0; });
        return !last || m_windowMs <= 0 || w.endNs - w.startNs >= qint64(m_windowMs) * 1000000 / 2;
    }

    void openWindow()
    {
        Window w;
        w.startNs = w.endNs = m_lastNs;
        m_windows.append(w);
    }

    void beat()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 work = threadTimeNs();
        Window &w = m_windows.last();
        w.longestNs = std::max(w.longestNs, now - m_lastNs);
        w.longestWorkNs = std::max(w.longestWorkNs, work - m_lastWorkNs);
        w.endNs = now;
        ++w.beats;
        m_lastNs = now;
        m_lastWorkNs = work;
        if (m_windowMs > 0 && now - w.startNs >= qint64(m_windowMs) * 1000000)
            openWindow();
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
    QList<Window> m_windows;
};
