#pragma once
// A child process of the test (the test program run again with the case's arguments) that
// reports what it saw as "name value" lines on its standard output, run under a watchdog
// that starts at the line marking its command: a child still running when the watchdog
// runs out hung, and is killed.
//
//     WatchedChild child;
//     child.process.setProcessEnvironment(env);
//     child.process.start(QCoreApplication::applicationFilePath(), {"--child", ...});
//     QVERIFY2(child.run("command ", 30000, 10000), qPrintable(child.log));
//     QCOMPARE(child.figures.value("boxes"), QString());
// and in the child: WatchedChild::report("command", name); ... report("boxes", ...).
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <functional>

class WatchedChild {
public:
    QProcess process;
    QHash<QString, QString> figures; // the reported lines, once it ended
    QString log;                     // its standard error

    // Waits for it to end: startBoundMs for the mark to show, then watchdogMs from the mark
    // on; `eachTurn` runs while it waits. True when it ended by itself.
    bool run(const QByteArray &mark, int startBoundMs, int watchdogMs, const std::function<void()> &eachTurn = {})
    {
        QByteArray out;
        QElapsedTimer sinceMark;
        const auto take = [&] {
            out += process.readAllStandardOutput();
            if (!sinceMark.isValid() && out.contains(mark))
                sinceMark.start();
        };
        const bool ended = QTest::qWaitFor(
            [&] {
                take();
                if (eachTurn)
                    eachTurn();
                return process.state() == QProcess::NotRunning
                    || (sinceMark.isValid() && sinceMark.elapsed() > watchdogMs);
            },
            startBoundMs + watchdogMs);
        const bool hung = !ended || process.state() != QProcess::NotRunning;
        if (hung) {
            process.kill();
            process.waitForFinished();
        }
        take();
        log = QString::fromLocal8Bit(process.readAllStandardError());
        for (const QString &line : QString::fromLocal8Bit(out).split(u'\n')) {
            const qsizetype space = line.indexOf(u' ');
            if (space > 0)
                figures.insert(line.left(space), line.mid(space + 1));
        }
        return !hung;
    }

    // Ended by itself, normally, with exit code 0.
    bool endedWell() const
    {
        return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    // The child's side: one line of its report.
    static void report(const QString &name, const QString &value)
    {
        std::printf("%s %s\n", qPrintable(name), qPrintable(value));
        std::fflush(stdout);
    }
};
