// The display's server going away under the running application, with threads at work: a
// reading, the start-up's question to a print server that never answers (a thread inside
// the print library), a volume being changed, or the signature check of a 1 GiB update.
// Qt then ends the process with exit(1). It ends as a quit does, at once: with Qt's exit
// code and message, and without the exit-time clean-up that would run under those threads;
// what the application object's end does for the user is done all the same, without a
// display: the volume asked for last is set, and nothing of the update is left behind.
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

#include <cstdlib>
#include <cstring>
#include <optional>
#include <signal.h>
#include <unistd.h>

namespace {

// From the display's loss to the process gone: more than one run in twenty over this fails.
constexpr qint64 kEndBoundMs = 1000;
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

// The child: the application at work on the display, which it then takes away.
int child(int argc, char **argv, const QString &mode, qint64 displayServer, const QString &bundle)
{
    markTheExitTimeCleanUp(true);
    Velantoris::App app(argc, argv);
    MessageBoxRecorder boxes;
    if (mode == u"update")
        SUUpdaterMBS::setExecutableFolderForTesting(bundle);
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
        if (mode == u"reading") {
            changeTheVolume();
            volumes.start(0);
        }
    };
    if (mode == u"reading") {
        MW()->TA()->setPlainText(QString(QStringLiteral("The display goes in the middle of a reading. ")).repeated(20000));
        app.SomeThingHasChanged = false;
        MW()->CnvsLire_MouseDown(0, 0);
        QTimer::singleShot(300, &app, loseTheDisplay);
    } else {
        whenCheckingTheUpdate(&app, loseTheDisplay);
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
        QTest::newRow("reading, a volume on its way, a print server that never answers") << "reading" << 10;
        // Each run downloads the update again: seconds a run.
        QTest::newRow("the signature check of a 1 GiB update") << "update" << 4;
    }

    void endsAsAQuit()
    {
        QFETCH(QString, mode);
        QFETCH(int, runs);
        QTemporaryDir cache;
        QVERIFY(cache.isValid());
        std::optional<BigUpdate> update;
        if (mode == u"update") {
            update.emplace(kUpdateBytes);
            QVERIFY(update->isReady());
        }

        QList<qint64> ends;
        for (int run = 0; run < runs; ++run) {
            PrivateDisplay display;
            QVERIFY2(display.start(PrivateDisplay::WithoutWindowManager), qPrintable(display.errorString()));
            QProcessEnvironment env = display.environment();
            const QProcessEnvironment sound = m_soundServer.environment();
            for (const QString &name : {QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("PULSE_SERVER"), QStringLiteral("PULSE_COOKIE")})
                env.insert(name, sound.value(name));
            env.insert(QStringLiteral("CUPS_SERVER"), m_silentPrintServer.fullServerName());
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
            const bool ended = QTest::qWaitFor(
                [&] {
                    return child.state() == QProcess::NotRunning
                        || (sinceLoss.isValid() && sinceLoss.elapsed() > kHangMs);
                },
                kStartBoundMs + kHangMs);
            const qint64 endMs = sinceLoss.isValid() ? sinceLoss.elapsed() : -1;
            if (child.state() != QProcess::NotRunning) {
                child.kill();
                child.waitForFinished();
            }
            output += child.readAllStandardOutput();
            const QByteArray errors = child.readAllStandardError();
            QVERIFY2(ended && sinceLoss.isValid(), "the display was never lost, or the application never ended: " + errors);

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
        }
        qInfo("from the display's loss to the process gone: %s ms", qPrintable(RepeatedStall::list(ends)));
        QVERIFY2(!RepeatedStall::overTooOften(ends, kEndBoundMs),
                 qPrintable(QStringLiteral("%1 of %2 runs over %3 ms")
                                .arg(RepeatedStall::countOver(ends, kEndBoundMs))
                                .arg(ends.size())
                                .arg(kEndBoundMs)));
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
