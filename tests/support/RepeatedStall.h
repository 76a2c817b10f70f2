#pragma once
// Judging measured stretches of time on a shared virtual machine. Its host takes the
// processor away now and then, and every clock of the guest (the wall clock and a thread's
// processor time alike) jumps by 20-200 ms at any moment; a busy machine adds its own
// waits. A stretch of some hundreds of ms therefore says little about the program: a real
// stall comes back every time (at every blink of the cursor, every press, every pause of a
// reading), a pause of the host does not, so such a stall counts only when it repeats. A
// stretch of a second or more is no pause of the host (the longest any run of the suite
// showed, under load and pauses, was about 220 ms): one fails at once.
//
//     QList<qint64> stops;                         // one measurement per press
//     ...
//     QVERIFY2(!RepeatedStall::repeats(stops, 200), qPrintable(RepeatedStall::list(stops)));
//
// Rounds of a child process are many and each is judged whole: a hang in a few of them is
// a fault that a median hides, so more than one round in twenty over the bound fails.
//
//     QVERIFY2(!RepeatedStall::overTooOften(endTimes, 1000), qPrintable(RepeatedStall::list(endTimes)));
//
// Where what a fault adds depends on the load (a wait for work that takes seconds on an idle
// machine and more on a busy one), each round's bound is that work's time, measured beside
// the round: RepeatedStall::overTooOften(endTimes, boundTimes).
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace RepeatedStall {

// One stretch this long fails at once, whatever the others.
constexpr qint64 kOneStopFailsMs = 1000;
// Rounds: more than one in this many over the bound fails.
constexpr int kRoundsPerOneOver = 20;

// How many of the measurements pass the bound.
inline int countOver(const QList<qint64> &measurements, qint64 bound)
{
    return int(std::count_if(measurements.cbegin(), measurements.cend(),
                             [bound](qint64 m) { return m > bound; }));
}

// True when one measurement reaches a second, or when more than half of them (more than
// the share given), and at least two, pass the bound. A stall known to come back every time
// may ask for a larger share, which a host's pauses reach more rarely still. Fewer than two
// measurements cannot show a repeat, so they count as a stall: the test measured too little
// to tell.
inline bool repeats(const QList<qint64> &measurements, qint64 bound, double share = 0.5)
{
    if (measurements.size() < 2 || countOver(measurements, kOneStopFailsMs - 1) > 0)
        return true;
    const int over = countOver(measurements, bound);
    return over >= 2 && over > share * double(measurements.size());
}

// True when more than one measurement in twenty passes the bound (and so when the one
// measurement there is does): for rounds of a child process, where a fault may hold up only
// some of them.
inline bool overTooOften(const QList<qint64> &measurements, qint64 bound)
{
    return qint64(countOver(measurements, bound)) * kRoundsPerOneOver > measurements.size();
}

// The same with a bound for each measurement, one measured beside it under the same load
// (bounds[i] for measurements[i]).
inline int countOver(const QList<qint64> &measurements, const QList<qint64> &bounds)
{
    int over = 0;
    for (qsizetype i = 0; i < measurements.size(); ++i)
        over += i >= bounds.size() || measurements[i] > bounds[i] ? 1 : 0;
    return over;
}

inline bool overTooOften(const QList<qint64> &measurements, const QList<qint64> &bounds)
{
    return qint64(countOver(measurements, bounds)) * kRoundsPerOneOver > measurements.size();
}

// The median (the lower one of an even count); -1 for none.
inline qint64 median(QList<qint64> measurements)
{
    if (measurements.isEmpty())
        return -1;
    std::sort(measurements.begin(), measurements.end());
    return measurements.at((measurements.size() - 1) / 2);
}

// The measurements as a line for a message or qInfo: "12 15 230".
inline QString list(const QList<qint64> &measurements)
{
    QStringList words;
    for (qint64 m : measurements)
        words.append(QString::number(m));
    return words.join(u' ');
}

} // namespace RepeatedStall
