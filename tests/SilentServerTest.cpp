// A print server or a sound server that accepts the connection and never answers: the
// application starts as usual, Read, Page Setup and Print answer in time each time, and the
// event loop keeps turning throughout. Each case runs in a child process of this program, since
// the print and sound libraries read the servers' addresses once per process; the silent
// server is this process's own socket, which takes every connection and never writes.
#include "app/App.h"
#include "app/MW.h"
#include "app/StartUp.h"
#include "platform/system/ProcessEnd.h"
#include "support/EventLoopStopMeter.h"
#include "support/MessageBoxRecorder.h"
#include "support/RepeatedStall.h"
#include "support/SilentLocalServer.h"

#include <QAction>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// A stop of the event loop beyond this, on the wall clock, is a stall: more than the
// longest pause a shared machine's host makes, far less than a wait for a server.
constexpr qint64 kStallMs = 200;
// The action is done this many times, a window each: a wait for the server comes back with
// every press, a pause of the machine does not. The start-up before the first press is a
// window of its own; without an action, the windows are this long.
constexpr int kPresses = 2;
constexpr int kIdleWindowMs = 500;
constexpr int kFirstPressMs = 300;

// The child: starts the application, does the action with the event loop running, and
// prints what it measured, one "name value" line each.
int child(int argc, char **argv, const QString &action)
{
    Velantoris::App app(argc, argv);
    MessageBoxRecorder boxes;
    QTextStream out(stdout);
    QElapsedTimer clock;
    clock.start();
    Velantoris::StartUpRoutine(app);
    app.Event_Open();
    out << "open-ms " << clock.elapsed() << Qt::endl;

    EventLoopStopMeter meter;
    QList<qint64> answers;
    const auto act = [&] {
        clock.restart();
        if (action == u"read") {
            MW()->TA()->setPlainText(QStringLiteral("Nobody will hear this."));
            MW()->CnvsLire_MouseDown(0, 0);
        } else if (action == u"page-setup") {
            MW()->FilePrtOptions()->trigger();
        } else if (action == u"print") {
            MW()->TA()->setPlainText(QStringLiteral("Never printed"));
            MW()->MenuPrint()->trigger();
        }
        answers.append(clock.elapsed());
    };
    // Each press some time after the one before has answered, in a window of its own; idle
    // a while after the last: the queries left waiting must not stop the loop.
    int presses = 0;
    std::function<void()> press = [&] {
        meter.nextWindow();
        act();
        if (++presses < kPresses)
            QTimer::singleShot(300, &app, press);
        else
            QTimer::singleShot(1500, &app, [] { QCoreApplication::exit(0); });
    };
    // Measured from before the loop's first turn: the start-up's questions to the servers
    // come with the first turns, after the first paint.
    if (action == u"idle") {
        meter.setWindowMs(kIdleWindowMs);
        QTimer::singleShot(kFirstPressMs + 2500, &app, [] { QCoreApplication::exit(0); });
    } else {
        QTimer::singleShot(kFirstPressMs, &app, press);
    }
    meter.start();
    app.exec();
    meter.stop();
    out << "answer-ms " << RepeatedStall::list(answers) << Qt::endl;
    out << "stops " << meter.figures() << Qt::endl;
    out << "stalled " << (meter.stallRepeats(kStallMs, EventLoopStopMeter::Wall) ? "yes" : "no") << Qt::endl;
    // Each press says so once.
    out << "boxes " << boxes.boxTexts().join(u'|') << Qt::endl;
    return 0;
}

} // namespace

class SilentServerTest : public QObject {
    Q_OBJECT

private:
    SilentLocalServer silent;

private Q_SLOTS:
    void initTestCase() { QVERIFY(silent.start()); }

    void answersInTime_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("answerLimitMs");

        const QString noPrinter = QStringLiteral("Désolé, pas d'accès à une imprimante");
        QTest::newRow("print server, start-up") << "print" << "idle" << QString() << -1;
        QTest::newRow("print server, Page Setup") << "print" << "page-setup" << noPrinter << 3000;
        QTest::newRow("print server, Print") << "print" << "print" << noPrinter << 3000;
        QTest::newRow("sound server, start-up") << "sound" << "idle" << QString() << -1;
        QTest::newRow("sound server, Read") << "sound" << "read" << QStringLiteral("Failed to speak!") << 2000;
    }

    void answersInTime()
    {
        QFETCH(QString, server);
        QFETCH(QString, action);
        QFETCH(QString, box);
        QFETCH(int, answerLimitMs);

        // The other server is one that is not there at all, which fails at once.
        const QString socket = silent.fullServerName();
        const QString none = silent.absentServerName();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), server == u"print" ? socket : none);
        env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + (server == u"sound" ? socket : none));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), action});
        // A start-up that waits for such a server takes half a minute (sound) or minutes
        // (print): far past this.
        const bool ended = QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 25000);
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(ended, qPrintable(QStringLiteral("the application hung; its log:\n") + err));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);

        QHash<QString, QString> figures;
        for (const QString &line : QString::fromLocal8Bit(process.readAllStandardOutput()).split(u'\n')) {
            const qsizetype space = line.indexOf(u' ');
            if (space > 0)
                figures.insert(line.left(space), line.mid(space + 1));
        }
        qInfo("start-up %s ms, answers after %s ms; %s",
              qPrintable(figures.value(QStringLiteral("open-ms"))),
              qPrintable(figures.value(QStringLiteral("answer-ms"))),
              qPrintable(figures.value(QStringLiteral("stops"))));
        QCOMPARE(figures.value(QStringLiteral("boxes")), box.isEmpty() ? box : QStringList(kPresses, box).join(u'|'));
        if (answerLimitMs > 0) {
            const QStringList answers = figures.value(QStringLiteral("answer-ms")).split(u' ');
            QCOMPARE(answers.size(), kPresses);
            for (const QString &answer : answers)
                QVERIFY2(answer.toInt() < answerLimitMs, qPrintable(answer));
        }
        QVERIFY2(figures.value(QStringLiteral("stalled")) == u"no", qPrintable(figures.value(QStringLiteral("stops"))));
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0) {
        int one = 1;
        return ProcessEnd::endProcess(child(one, argv, QString::fromLocal8Bit(argv[2])));
    }
    QCoreApplication app(argc, argv);
    SilentServerTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "SilentServerTest.moc"
