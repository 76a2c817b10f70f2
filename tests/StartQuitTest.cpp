// Starting the application and quitting it at once, 300 times, with the click sound still
// being played: every run ends, within a second of the quit. Half of the runs have a sound
// server (a private one, so that no other test hears the clicks), half have none. Quitting
// in the middle of a reading ends as promptly.
#include "app/App.h"
#include "app/BundleResources.h"
#include "app/StartUp.h"
#include "platform/GuardedApplication.h"
#include "platform/Sound.h"
#include "support/PrivateSoundServer.h"

#include "app/MW.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
constexpr int kRuns = 150;     // per row of quick quits
constexpr int kReadingRuns = 40;
constexpr int kParallel = 4;   // runs at a time
constexpr int kQuitBoundMs = 1000;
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

        int started = 0, ended = 0;
        QStringList failures;
        QEventLoop loop;
        std::function<void()> launch = [&] {
            if (started == runs)
                return;
            const int run = ++started;
            auto *child = new QProcess(&loop);
            child->setProcessEnvironment(env);
            child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            auto *limit = new QTimer(child);
            limit->setSingleShot(true);
            // Until the quit, only a generous bound; after it, the second the run is allowed.
            limit->start(kStartBoundMs);
            connect(limit, &QTimer::timeout, child, [child] {
                child->setProperty("killed", true);
                child->kill();
            });
            connect(child, &QProcess::readyReadStandardOutput, child, [child, limit] {
                if (child->readAllStandardOutput().contains("quitting"))
                    limit->start(kQuitBoundMs);
            });
            const auto done = [&, child] {
                child->deleteLater();
                if (++ended == runs)
                    loop.quit();
                else
                    launch();
            };
            connect(child, &QProcess::finished, &loop, [&, child, run, done](int code, QProcess::ExitStatus status) {
                if (child->property("killed").toBool())
                    failures << QStringLiteral("run %1 did not end in time").arg(run);
                else if (status != QProcess::NormalExit)
                    failures << QStringLiteral("run %1 crashed (signal %2)").arg(run).arg(code);
                else if (code != 0)
                    failures << QStringLiteral("run %1 ended with exit code %2").arg(run).arg(code);
                done();
            });
            // A child that could not even start gives no finished signal.
            connect(child, &QProcess::errorOccurred, &loop, [&, child, run, done](QProcess::ProcessError error) {
                if (error != QProcess::FailedToStart)
                    return;
                failures << QStringLiteral("run %1 did not start: %2").arg(run).arg(child->errorString());
                done();
            });
            child->start(QCoreApplication::applicationFilePath(),
                         {reading ? QStringLiteral("--start-read-and-quit") : QStringLiteral("--start-click-and-quit")});
        };
        for (int i = 0; i < kParallel; ++i)
            launch();
        loop.exec();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    }
};

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--start-click-and-quit") == 0)
        return startClickAndQuit(argc, argv, false);
    if (argc == 2 && qstrcmp(argv[1], "--start-read-and-quit") == 0)
        return startClickAndQuit(argc, argv, true);
    QCoreApplication app(argc, argv);
    StartQuitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StartQuitTest.moc"
