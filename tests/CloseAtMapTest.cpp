// A window close sent by another X client the moment the main window is mapped, while the
// application is still starting, ends the application: round after round, on an X display
// of the test's own without a window manager, with the greeting of a saved voice and
// without. Each round is the application's own start in a child process with a home of its
// own; the close comes through the X server from a connection of the child's own, on a
// thread of its own, as soon as the server reports the map: at once in half the rounds, a
// little later in the others (up to 0.3 s, spread over the rounds), so that it comes at
// every stage of the start-up, the greeting's wait for the sound server among them.
#include "app/MW.h"
#include "app/StartUp.h"
#include "support/ChildHome.h"
#include "support/ChildRounds.h"
#include "support/WindowCloser.h"
#include "support/PrivateDisplay.h"
#include "support/PrivateSoundServer.h"
#include "support/WhenShown.h"

#include <QProcess>
#include <QtTest>
#include <cstdio>

namespace {
constexpr int kRounds = 200; // per case
constexpr int kParallel = 6; // rounds at a time
constexpr int kStartBoundMs = 60000;
constexpr int kEndBoundMs = 10000; // from the close sent to the process gone
constexpr int kSavedVoiceRow = 0;
constexpr int kLatestCloseMs = 300;

// The close of round n: at once for even rounds, else spread up to kLatestCloseMs.
int closeDelayMs(int round)
{
    return round % 2 == 0 ? 0 : (round * 37) % kLatestCloseMs;
}

// The child's delay, given by the test.
int childCloseDelayMs = 0;

// The child's closer, made by main before the application's start.
WindowCloser *closer = nullptr;

// In the child: names the main window to the closer as soon as it has an X window, before
// Qt asks the server to map it.
void watchForTheMainWindow()
{
    if (closer)
        whenShown<Velantoris::MW>([](Velantoris::MW *mw) { closer->closeWhenMapped(mw->winId(), childCloseDelayMs); });
}
} // namespace
Q_COREAPP_STARTUP_FUNCTION(watchForTheMainWindow)

class CloseAtMapTest : public QObject {
    Q_OBJECT

private:
    PrivateDisplay display;
    PrivateSoundServer sound;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(display.start(PrivateDisplay::WithoutWindowManager), qPrintable(display.errorString()));
        QVERIFY2(sound.start(), qPrintable(sound.errorString()));
    }

    void everyCloseEndsTheApplication_data()
    {
        QTest::addColumn<bool>("greeting");
        QTest::newRow("greeting") << true;
        QTest::newRow("no greeting") << false;
    }

    void everyCloseEndsTheApplication()
    {
        QFETCH(bool, greeting);
        QProcessEnvironment env = display.environment();
        const QProcessEnvironment soundEnv = sound.environment();
        for (const char *name : {"XDG_RUNTIME_DIR", "PULSE_SERVER", "PULSE_COOKIE"})
            env.insert(QLatin1String(name), soundEnv.value(QLatin1String(name)));

        ChildRounds rounds;
        rounds.rounds = kRounds;
        rounds.parallel = kParallel;
        rounds.startBoundMs = kStartBoundMs;
        rounds.mark = "asked";
        rounds.endBoundMs = kEndBoundMs;
        rounds.markRequired = true;
        rounds.prepare = [&](int round, QProcess &child, QStringList &failures) {
            if (!giveChildAHome(child, env, greeting ? kSavedVoiceRow : -1))
                failures << QStringLiteral("round %1: no home folder").arg(round);
            child.setProgram(QCoreApplication::applicationFilePath());
            child.setArguments({QStringLiteral("--child"), QString::number(closeDelayMs(round))});
        };
        QElapsedTimer clock;
        clock.start();
        const QStringList failures = rounds.run();
        qInfo("%d rounds in %lld ms", kRounds, clock.elapsed());
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0) {
        childCloseDelayMs = QByteArray(argv[2]).toInt();
        WindowCloser close([] {
            std::fputs("asked\n", stdout);
            std::fflush(stdout);
        });
        if (!close.isConnected())
            return 3;
        closer = &close;
        int one = 1;
        // Main ends the process itself, the closer with it.
        return Velantoris::Main(one, argv);
    }
    QCoreApplication app(argc, argv);
    CloseAtMapTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "CloseAtMapTest.moc"
