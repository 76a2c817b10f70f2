// The display's server going away under the running application, with threads at work: a
// reading, the start-up's question to a print server that never answers (a thread inside
// the print library), a volume being changed, or the signature check of a 1 GiB update.
// Qt then ends the process with exit(1). It ends as a quit does, at once: with Qt's exit
// code and message, and without the exit-time clean-up that would run under those threads;
// what the application object's end does for the user is done all the same, without a
// display: the volume asked for last is set, and nothing of the update is left behind. Its
// end never waits for the update's check: it comes in far less than the half of a whole
// check's time, measured after each run. And while that end waits for the volume's thread,
// held by a sound server that never answers, an exit() from that thread (as a library on it
// may call) does not keep the process from ending.
//
// Each run is a child process of this program on an X display of its own, which it takes
// away itself (so that a volume can be asked for after the server is gone and before the
// application hears of it). The child marks the exit-time clean-up with handlers registered
// before the application object and after all the run has loaded, which such a clean-up
// would run first.
#include "app/App.h"
#include "app/MW.h"
#include "app/StartUp.h"
#include "platform/sound/SoundVolume.h"
#include "platform/system/ProcessEnd.h"
#include "platform/updater/SUUpdaterMBS.h"
#include "support/BigUpdate.h"
#include "support/MessageBoxRecorder.h"
#include "support/Pactl.h"
#include "support/PrivateDisplay.h"
#include "support/PrivateSoundServer.h"
#include "support/RepeatedStall.h"
#include "support/SilentLocalServer.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <signal.h>
#include <unistd.h>

namespace {

// From the display's loss to the process gone: more than one run in twenty over its bound
// fails. The end waits for the volume's thread half a second at most: with a thread held up
// there, the bound is a few seconds (a wait without a deadline lasts until the other
// thread's exit() ends the process itself, with its own code, eight seconds on).
constexpr qint64 kEndBoundMs = 1000;
constexpr qint64 kEndWithAWaitBoundMs = 3000;
// An exit() from the thread the end waits for, and the code it asks for.
const QByteArray kWorkersExitMark = "the volume's thread calls exit()\n";
constexpr int kWorkersExitCode = 3;
// A run still there this long after the display's loss hangs.
constexpr int kHangMs = 10000;
constexpr int kStartBoundMs = 60000;
constexpr qint64 kUpdateBytes = qint64(1024) * 1024 * 1024;
const char *const kLossMark = "display-gone\n";
const QByteArray kCleanUpMark = "exit-time clean-up";
// What Qt says as it ends the process.
const QByteArray kQtsMessage = "The X11 connection broke";

// Unbuffered, so that nothing is lost however the process ends.
void say(const QByteArray &line)
{
    const ssize_t written = ::write(STDOUT_FILENO, line.constData(), size_t(line.size()));
    (void)written;
}

void markTheExitTimeCleanUp(bool early)
{
    if (early)
        std::atexit([] { say(kCleanUpMark + " (registered first)\n"); });
    else
        std::atexit([] { say(kCleanUpMark + " (registered last)\n"); });
}

// The end's steps, the application's own, marked as they begin; and Qt's message handler,
// through which the volume's thread, once they have begun, calls exit() as it says that the
// volume was not set.
std::atomic<bool> stepsBegun{false};
QtMessageHandler qtsHandler = nullptr;

void exitFromTheVolumesThread(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    qtsHandler(type, context, message);
    if (stepsBegun && message.startsWith(QLatin1String("System output volume not set"))) {
        say(kWorkersExitMark);
        std::exit(kWorkersExitCode);
    }
}

// The child: the application at work on the display, which it then takes away.
int child(int argc, char **argv, const QString &mode, qint64 displayServer, const QString &bundle)
{
    markTheExitTimeCleanUp(true);
    Velantoris::App app(argc, argv);
    MessageBoxRecorder boxes;
    if (mode == u"update")
        SUUpdaterMBS::setExecutableFolderForTesting(bundle);
    if (mode == u"worker-exit") {
        ProcessEnd::setLibraryExitSteps([] {
            stepsBegun = true;
            Velantoris::App::EndWithoutDisplay();
        });
        qtsHandler = qInstallMessageHandler(exitFromTheVolumesThread);
    }
    Velantoris::StartUpRoutine(app);
    app.Event_Open();

    // The volume is changed again at every turn of the event loop, as while an arrow is held
    // down: at the display's loss one is always still on its way.
    QTimer volumes;
    int step = 0;
    const auto changeTheVolume = [&step] {
        const int percent = 10 + step++ % 30;
        say("volume " + QByteArray::number(percent) + '\n');
        SetSoundVolumeMBS(percent / 100.0);
    };
    QObject::connect(&volumes, &QTimer::timeout, &app, changeTheVolume);
    const auto loseTheDisplay = [&] {
        markTheExitTimeCleanUp(false);
        say(kLossMark);
        ::kill(pid_t(displayServer), SIGTERM);
        if (mode != u"update") {
            changeTheVolume();
            volumes.start(0);
        }
    };
    if (mode == u"update") {
        whenCheckingTheUpdate(&app, loseTheDisplay);
    } else {
        if (mode == u"reading") {
            MW()->TA()->setPlainText(QString(QStringLiteral("The display goes in the middle of a reading. ")).repeated(20000));
            app.SomeThingHasChanged = false;
            MW()->CnvsLire_MouseDown(0, 0);
        }
        QTimer::singleShot(300, &app, loseTheDisplay);
    }
    return ProcessEnd::endProcess(app.exec());
}

} // namespace

class LostDisplayTest : public QObject {
    Q_OBJECT

    SilentLocalServer m_silentPrintServer;
    PrivateSoundServer m_soundServer;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_silentPrintServer.start());
        QVERIFY2(m_soundServer.start(), qPrintable(m_soundServer.errorString()));
        m_soundServer.use(); // for pactl
    }

    void endsAsAQuit_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("runs");
        // 0: half of a whole check of the update, timed after each run.
        QTest::addColumn<qint64>("endBoundMs");
        QTest::newRow("reading, a volume on its way, a print server that never answers")
            << "reading" << 10 << kEndBoundMs;
        // Each run downloads the update again: seconds a run.
        QTest::newRow("the signature check of a 1 GiB update") << "update" << 4 << qint64(0);
        QTest::newRow("an exit() from the volume's thread while the end waits for it")
            << "worker-exit" << 5 << kEndWithAWaitBoundMs;
    }

    void endsAsAQuit()
    {
        QFETCH(QString, mode);
        QFETCH(int, runs);
        QFETCH(qint64, endBoundMs);
        QTemporaryDir cache;
        QVERIFY(cache.isValid());
        std::optional<BigUpdate> update;
        if (mode == u"update") {
            update.emplace(kUpdateBytes);
            QVERIFY(update->isReady());
        }

        QList<qint64> ends;
        QList<qint64> bounds;
        int workersExits = 0;
        for (int run = 0; run < runs; ++run) {
            PrivateDisplay display;
            QVERIFY2(display.start(PrivateDisplay::WithoutWindowManager), qPrintable(display.errorString()));
            QProcessEnvironment env = display.environment();
            const QProcessEnvironment sound = m_soundServer.environment();
            for (const QString &name : {QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("PULSE_SERVER"), QStringLiteral("PULSE_COOKIE")})
                env.insert(name, sound.value(name));
            env.insert(QStringLiteral("CUPS_SERVER"), m_silentPrintServer.fullServerName());
            // A sound server that never answers holds the volume's thread.
            if (mode == u"worker-exit")
                env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + m_silentPrintServer.fullServerName());
            env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());

            QProcess child;
            child.setProcessEnvironment(env);
            QByteArray output;
            QElapsedTimer sinceLoss;
            connect(&child, &QProcess::readyReadStandardOutput, this, [&] {
                output += child.readAllStandardOutput();
                if (!sinceLoss.isValid() && output.contains(kLossMark))
                    sinceLoss.start();
            });
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--child"), mode, QString::number(display.serverProcessId()),
                         update ? update->bundleFolder() : QString()});
            // Whether it ended is judged below.
            static_cast<void>(QTest::qWaitFor(
                [&] {
                    return child.state() == QProcess::NotRunning
                        || (sinceLoss.isValid() && sinceLoss.elapsed() > kHangMs);
                },
                kStartBoundMs + kHangMs));
            const qint64 endMs = sinceLoss.isValid() ? sinceLoss.elapsed() : -1;
            const bool ended = child.state() == QProcess::NotRunning;
            if (!ended) {
                child.kill();
                child.waitForFinished();
            }
            output += child.readAllStandardOutput();
            const QByteArray errors = child.readAllStandardError();
            QVERIFY2(sinceLoss.isValid(), "the display was never lost: " + errors);
            QVERIFY2(ended, qPrintable(QStringLiteral("still running %1 ms after the display's loss: ").arg(endMs)
                                       + QString::fromLocal8Bit(errors)));

            // Ended by Qt's exit(1), with its message, and none of the exit-time clean-up.
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 1,
                     qPrintable(QStringLiteral("status %1, exit code %2: ").arg(child.exitStatus()).arg(child.exitCode())
                                + QString::fromLocal8Bit(errors)));
            QVERIFY2(errors.contains(kQtsMessage), errors.constData());
            QByteArrayList cleanUp;
            for (const QByteArray &line : output.split('\n'))
                if (line.startsWith(kCleanUpMark))
                    cleanUp.append(line);
            QVERIFY2(cleanUp.isEmpty(), cleanUp.join("; ").constData());
            workersExits += output.contains(kWorkersExitMark) ? 1 : 0;

            // What the application's end does for the user.
            if (mode == u"reading") {
                const qsizetype last = output.lastIndexOf("volume ");
                QVERIFY2(last >= 0, "no volume was asked for");
                const int asked = output.mid(last + 7, output.indexOf('\n', last) - last - 7).toInt();
                const QList<int> percents = defaultSinkPercents();
                QVERIFY2(!percents.isEmpty() && percents.count(asked) == percents.size(),
                         qPrintable(QStringLiteral("the output is at %1 where %2% was asked for last")
                                        .arg(pactl({QStringLiteral("get-sink-volume"), QStringLiteral("@DEFAULT_SINK@")}).trimmed())
                                        .arg(asked)));
            }
            QDirIterator left(cache.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (left.hasNext()) {
                const QString file = left.next();
                QVERIFY2(!file.contains(QLatin1String("/Updates/")), qPrintable(file + QStringLiteral(" was left")));
            }
            ends.append(endMs);
            if (endBoundMs > 0) {
                bounds.append(endBoundMs);
            } else {
                const qint64 checkMs = update->fullCheckMs();
                QVERIFY2(checkMs > 0, "the update's check could not be timed");
                bounds.append(checkMs / 2);
            }
        }
        qInfo("from the display's loss to the process gone: %s ms, bounds %s ms", qPrintable(RepeatedStall::list(ends)),
              qPrintable(RepeatedStall::list(bounds)));
        // The volume's thread calls exit() a fifth of a second into the end's wait for it, of
        // half a second: a machine's pause may let the wait run out first now and then.
        if (mode == u"worker-exit") {
            qInfo("the volume's thread called exit() during the end in %d of %d runs", workersExits, runs);
            QVERIFY2(workersExits * 2 > runs, "the volume's thread seldom called exit() during the end");
        }
        QVERIFY2(!RepeatedStall::overTooOften(ends, bounds),
                 qPrintable(QStringLiteral("%1 of %2 runs over their bound")
                                .arg(RepeatedStall::countOver(ends, bounds))
                                .arg(ends.size())));
    }
};

int main(int argc, char **argv)
{
    if (argc == 5 && qstrcmp(argv[1], "--child") == 0) {
        int one = 1;
        return child(one, argv, QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong(),
                     QString::fromLocal8Bit(argv[4]));
    }
    QCoreApplication app(argc, argv);
    LostDisplayTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "LostDisplayTest.moc"
