#pragma once
// How long speech went on being heard after Stop, from one recording of rounds of speech,
// each stopped and followed by a silence longer than joinGapMs. Each round is one stretch of
// sound (the silences inside speech, shorter than joinGapMs, are joined over) that begins at
// the start of speaking and ends with the Stop: what it sounded past the time it was spoken
// (from the start to the Stop, on the wall clock) is what the Stop let through. Both ends of
// a stretch lag alike behind the wall clock (the sound server's latency), so the lag cancels
// and the recording's own start does not matter. A pause of the machine at one Stop may
// lengthen that round's; a sound that goes on after Stop does so at every round, so judge
// the rounds together (RepeatedStall::repeats).
//
//     QList<qint64> spokenMs;                 // from each start of speaking to its Stop
//     ...
//     QString seen;
//     const QList<qint64> over = SoundAfterStop::overMs(recorder, spokenMs, 600, seen);
//     QVERIFY2(over.size() == spokenMs.size(), qPrintable(seen));
//     QVERIFY2(!RepeatedStall::repeats(over, 250), qPrintable(seen));
#include "support/MonitorRecorder.h"
#include "support/RepeatedStall.h"

#include <QList>
#include <QString>

namespace SoundAfterStop {

// Bound on what a Stop lets through, round after round: the server's latency and a feed's
// worth of samples, far less than a clause of speech (0.8 s of it must fail).
constexpr qint64 kBoundMs = 250;

// For each round, the ms it sounded past the time it was spoken; empty when the recording
// does not hold one stretch of sound a round. `seen` tells the stretches heard, for a message.
inline QList<qint64> overMs(const MonitorRecorder &recorder, const QList<qint64> &spokenMs,
                            qint64 joinGapMs, QString &seen)
{
    const auto runs = recorder.soundRuns(joinGapMs);
    seen = QStringLiteral("spoken %1 ms, heard").arg(RepeatedStall::list(spokenMs));
    for (const auto &run : runs)
        seen += QStringLiteral(" [%1, %2)").arg(run.first).arg(run.second);
    QList<qint64> over;
    if (runs.size() != spokenMs.size())
        return over;
    for (qsizetype round = 0; round < runs.size(); ++round)
        over.append(runs.at(round).second - runs.at(round).first - spokenMs.at(round));
    seen += QStringLiteral(", past the Stop %1 ms").arg(RepeatedStall::list(over));
    return over;
}

} // namespace SoundAfterStop
