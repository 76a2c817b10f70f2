#pragma once
// Judging measured stretches of time on a shared virtual machine. Its host takes the
// processor away now and then, and every clock of the guest (the wall clock and a thread's
// processor time alike) jumps by 20-150 ms at any moment; a busy machine adds its own
// waits. One long stretch therefore says nothing about the program. A real stall comes back
// every time (at every blink of the cursor, every press, every pause of a reading), a pause
// of the host does not: a stall counts only when it repeats.
//
//     QList<qint64> stops;                         // one measurement per press
//     ...
//     QVERIFY2(!RepeatedStall::repeats(stops, 200), qPrintable(RepeatedStall::list(stops)));
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace RepeatedStall {

// How many of the measurements pass the bound.
inline int countOver(const QList<qint64> &measurements, qint64 bound)
{
    return int(std::count_if(measurements.cbegin(), measurements.cend(),
                             [bound](qint64 m) { return m > bound; }));
}

// True when more than half of the measurements (more than the share given), and at least
// two, pass the bound. A stall known to come back every time may ask for a larger share,
// which a host's pauses reach more rarely still. Fewer than two measurements cannot show a
// repeat, so they count as a stall: the test measured too little to tell.
inline bool repeats(const QList<qint64> &measurements, qint64 bound, double share = 0.5)
{
    if (measurements.size() < 2)
        return true;
    const int over = countOver(measurements, bound);
    return over >= 2 && over > share * double(measurements.size());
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
