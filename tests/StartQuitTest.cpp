// Starting the application and quitting it at once, 300 times, with the click sound still
// being played: every run ends, and all but one in twenty within a second of the quit (one
// run on a busy machine may be held up by anything; a wait of the application's own holds
// up every run, or a few of them in a row, which a median would hide). Half of the runs
// have a sound server (a private one, so that no other test hears
// the clicks), half have none. Quitting in the middle of a reading ends as promptly.
#include "app/App.h"
#include "app/BundleResources.h"
#include "app/StartUp.h"
#include "platform/sound/Sound.h"
#include "platform/system/ProcessEnd.h"
#include "platform/system/GuardedApplication.h"
#include "support/ChildRounds.h"
#include "support/PrivateSoundServer.h"
#include "support/RepeatedStall.h"

#include "app/MW.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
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

// The child: the application's own start, a click (or Read, then a moment of reading), and
// the menu's Quit.
int startClickAndQuit(int argc, char **argv, bool reading)
{
    Velantoris::App app(argc, argv);
    Velantoris::StartUpRoutine(app);
    Guard::call([&app] { app.Event_Open(); });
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
    return app.exec();
}
} // namespace

class StartQuitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyRunEndsPromptly_data()
    {
        QTest::addColumn<bool>("withServer");
        QTest::addColumn<bool>("reading");
        QTest::newRow("with a sound server") << true << false;
        QTest::newRow("without a sound server") << false << false;
        QTest::newRow("while reading") << true << true;
    }

    void everyRunEndsPromptly()
    {
        QFETCH(bool, withServer);
        QFETCH(bool, reading);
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
            child.setArguments(
                {reading ? QStringLiteral("--start-read-and-quit") : QStringLiteral("--start-click-and-quit")});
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
    QCoreApplication app(argc, argv);
    StartQuitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StartQuitTest.moc"
