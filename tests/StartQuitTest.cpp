// Starting the application and quitting it at once, 300 times, with the click sound still
// being played: every run ends, and all but one in twenty within a second of the quit (one
// run on a busy machine may be held up by anything; a wait of the application's own holds
// up every run, or a few of them in a row, which a median would hide). Half of the runs
// have a sound server (a private one, so that no other test hears
// the clicks), half have none. Quitting in the middle of a reading ends as promptly. All of
// it twice: in a start-up and end of the test's own, and in the program's own main routine
// (Velantoris::Main), whose end of the process after the application's is measured too.
#include "app/App.h"
#include "app/BundleResources.h"
#include "app/StartUp.h"
#include "platform/sound/Sound.h"
#include "platform/system/ProcessEnd.h"
#include "platform/system/GuardedApplication.h"
#include "platform/system/NestedWait.h"
#include "support/ChildRounds.h"
#include "support/PrivateSoundServer.h"
#include "support/RepeatedStall.h"

#include "app/MW.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
constexpr int kRuns = 150;     // per row of quick quits
constexpr int kReadingRuns = 40;
constexpr int kParallel = 4;   // runs at a time
constexpr qint64 kQuitBoundMs = 1000;
constexpr int kHangMs = 10000; // a run still there this long after its quit hangs
constexpr int kStartBoundMs = 60000;
const char *const kQuitLine = "quitting\n";

// The child's round, once the application runs: a click (or Read, then a moment of
// reading), and the menu's Quit.
void clickOrReadThenQuit(Velantoris::App &app, bool reading)
{
    if (reading) {
        MW()->TA()->setPlainText(QString(QStringLiteral("Quitting in the middle of a reading. ")).repeated(20000));
        app.SomeThingHasChanged = false; // nothing to save: Quit asks nothing
        MW()->CnvsLire_MouseDown(0, 0);
    } else if (Sound *sound = click()) {
        sound->Play();
    }
    QTimer::singleShot(reading ? 300 : 0, &app, [&app] {
        std::fputs(kQuitLine, stdout);
        std::fflush(stdout);
        app.QuitRequested();
    });
}

// The child of a sequence of its own: the application's start, then the round.
int startClickAndQuit(int argc, char **argv, bool reading)
{
    Velantoris::App app(argc, argv);
    Velantoris::StartUpRoutine(app);
    Guard::call([&app] { app.Event_Open(); });
    clickOrReadThenQuit(app, reading);
    return app.exec();
}

// The child of the application's own main routine, set by main before it runs it.
bool childRunsMain = false;
bool childReads = false;

// In that child: the round once the main event loop runs (a loop at the first level, with
// no wait for a server and no modal window inside it), where the start-up is over.
void roundOnceTheMainLoopRuns()
{
    if (!childRunsMain)
        return;
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        if (QThread::currentThread()->loopLevel() != 1 || NestedWait::running() || QApplication::activeModalWidget())
            return;
        poll->stop();
        poll->deleteLater();
        clickOrReadThenQuit(*App(), childReads);
    });
    poll->start(10);
}
} // namespace
Q_COREAPP_STARTUP_FUNCTION(roundOnceTheMainLoopRuns)

class StartQuitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyRunEndsPromptly_data()
    {
        QTest::addColumn<bool>("withServer");
        QTest::addColumn<bool>("reading");
        QTest::addColumn<bool>("mainRoutine"); // the child runs Velantoris::Main
        QTest::newRow("with a sound server") << true << false << false;
        QTest::newRow("without a sound server") << false << false << false;
        QTest::newRow("while reading") << true << true << false;
        QTest::newRow("main routine, with a sound server") << true << false << true;
        QTest::newRow("main routine, without a sound server") << false << false << true;
        QTest::newRow("main routine, while reading") << true << true << true;
    }

    void everyRunEndsPromptly()
    {
        QFETCH(bool, withServer);
        QFETCH(bool, reading);
        QFETCH(bool, mainRoutine);
        const int runs = reading ? kReadingRuns : kRuns;
        PrivateSoundServer server;
        QProcessEnvironment env;
        if (withServer) {
            QVERIFY2(server.start(), qPrintable(server.errorString()));
            env = server.environment();
        } else {
            env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/velantoris-no-server"));
        }
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        ChildRounds childRounds;
        childRounds.rounds = runs;
        childRounds.parallel = kParallel;
        // Until the quit, only a generous bound; after it, a watchdog against a hang.
        childRounds.startBoundMs = kStartBoundMs;
        childRounds.mark = "quitting";
        childRounds.endBoundMs = kHangMs;
        childRounds.prepare = [&](int, QProcess &child, QStringList &) {
            child.setProcessEnvironment(env);
            child.setProgram(QCoreApplication::applicationFilePath());
            child.setArguments({QStringLiteral("--%1-%2-and-quit")
                                    .arg(mainRoutine ? QStringLiteral("main") : QStringLiteral("start"),
                                         reading ? QStringLiteral("read") : QStringLiteral("click"))});
        };
        const QStringList failures = childRounds.run();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        QList<qint64> ends = childRounds.endTimesMs;
        std::sort(ends.begin(), ends.end());
        QCOMPARE(ends.size(), runs);
        const int over = RepeatedStall::countOver(ends, kQuitBoundMs);
        qInfo("from the quit to the process gone: median %lld ms, 90th percentile %lld ms, longest %lld ms; "
              "%d of %d over %lld ms",
              RepeatedStall::median(ends), ends.at(ends.size() * 9 / 10), ends.last(), over, runs, kQuitBoundMs);
        QVERIFY2(!RepeatedStall::overTooOften(ends, kQuitBoundMs),
                 qPrintable(QStringLiteral("%1 of %2 runs over %3 ms: %4 ms")
                                .arg(over)
                                .arg(ends.size())
                                .arg(kQuitBoundMs)
                                .arg(RepeatedStall::list(ends.mid(ends.size() - over)))));
    }
};

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--start-click-and-quit") == 0)
        return ProcessEnd::endProcess(startClickAndQuit(argc, argv, false));
    if (argc == 2 && qstrcmp(argv[1], "--start-read-and-quit") == 0)
        return ProcessEnd::endProcess(startClickAndQuit(argc, argv, true));
    if (argc == 2 && (qstrcmp(argv[1], "--main-click-and-quit") == 0 || qstrcmp(argv[1], "--main-read-and-quit") == 0)) {
        childRunsMain = true;
        childReads = qstrcmp(argv[1], "--main-read-and-quit") == 0;
        int one = 1;
        // Main ends the process itself.
        return Velantoris::Main(one, argv);
    }
    QCoreApplication app(argc, argv);
    StartQuitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StartQuitTest.moc"
