#pragma once
// Many rounds of a child process, a few at a time, each of which must end by itself after
// it says so: a round is killed when it has not ended within the start bound, or within
// the end bound once it has printed its mark (the line a child prints as it asks to end).
// Both bounds are watchdogs of seconds, against a hang; how soon the rounds end is for the
// caller to judge over all of them (endTimesMs), since one round on a busy machine may be
// held up by anything: more than one in twenty over its bound fails
// (RepeatedStall::overTooOften), not a median, which hides a fault that holds up a few.
// run() returns what went wrong, a line a round; empty when every round ended well.
//
//     ChildRounds rounds;
//     rounds.rounds = 20;
//     rounds.mark = "quitting";
//     rounds.prepare = [&](int, QProcess &child, QStringList &) {
//         child.setProgram(QCoreApplication::applicationFilePath());
//         child.setArguments({"--child"});
//     };
//     const QStringList failures = rounds.run();
//     QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <functional>

struct ChildRounds {
    int rounds = 1;
    int parallel = 4;       // rounds at a time
    int startBoundMs = 60000;
    QByteArray mark;        // printed by the child as it asks to end
    int endBoundMs = 10000; // from the mark to the process gone
    bool markRequired = false; // a round that ends without its mark failed
    // Sets round n's program, arguments and environment; a round that cannot be prepared
    // adds its failure (and is started all the same).
    std::function<void(int round, QProcess &child, QStringList &failures)> prepare;
    // Filled by run(): for each round that ended by itself after its mark, the time from the
    // mark to the process gone, in ms.
    QList<qint64> endTimesMs;

    QStringList run()
    {
        int started = 0, ended = 0;
        QStringList failures;
        endTimesMs.clear();
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        std::function<void()> launch = [&] {
            if (started == rounds)
                return;
            const int round = ++started;
            auto *child = new QProcess(&loop);
            child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            prepare(round, *child, failures);
            auto *limit = new QTimer(child);
            limit->setSingleShot(true);
            limit->start(startBoundMs);
            QObject::connect(limit, &QTimer::timeout, child, [child] {
                child->setProperty("killed", true);
                child->kill();
            });
            QObject::connect(child, &QProcess::readyReadStandardOutput, child, [this, child, limit, &clock] {
                if (child->readAllStandardOutput().contains(mark) && !child->property("marked").toBool()) {
                    child->setProperty("marked", true);
                    child->setProperty("markedAtMs", clock.elapsed());
                    limit->start(endBoundMs);
                }
            });
            // Once a round failed no more are started: the rounds under way end, and the
            // failure is reported without waiting for the rest to fail the same way.
            const auto done = [&, child] {
                child->deleteLater();
                ++ended;
                if (started < rounds && failures.isEmpty())
                    launch();
                else if (ended == started)
                    loop.quit();
            };
            QObject::connect(child, &QProcess::finished, &loop,
                             [&, child, round, done](int code, QProcess::ExitStatus status) {
                                 const bool marked = child->property("marked").toBool();
                                 if (child->property("killed").toBool())
                                     failures << QStringLiteral("round %1 did not end in time (%2)")
                                                     .arg(round)
                                                     .arg(marked ? "after its mark" : "never marked");
                                 else if (status != QProcess::NormalExit)
                                     failures << QStringLiteral("round %1 crashed (signal %2)").arg(round).arg(code);
                                 else if (code != 0)
                                     failures << QStringLiteral("round %1 ended with exit code %2").arg(round).arg(code);
                                 else if (markRequired && !marked)
                                     failures << QStringLiteral("round %1 ended without its mark").arg(round);
                                 else if (marked)
                                     endTimesMs.append(clock.elapsed() - child->property("markedAtMs").toLongLong());
                                 done();
                             });
            // A child that could not even start gives no finished signal.
            QObject::connect(child, &QProcess::errorOccurred, &loop, [&, child, round, done](QProcess::ProcessError error) {
                if (error != QProcess::FailedToStart)
                    return;
                failures << QStringLiteral("round %1 did not start: %2").arg(round).arg(child->errorString());
                done();
            });
            child->start();
        };
        for (int i = 0; i < parallel; ++i)
            launch();
        if (ended < started)
            loop.exec();
        return failures;
    }
};
