#pragma once
// The values a numeric control reported, in order, from a spy on its change signal.
#include <QList>
#include <QSignalSpy>

using Reports = QList<double>;

inline Reports reported(const QSignalSpy &spy)
{
    Reports values;
    for (const QList<QVariant> &args : spy)
        values << args.at(0).toDouble();
    return values;
}
