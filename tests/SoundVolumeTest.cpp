// The system output volume against the test sound server: what is set is what the server
// reports, out-of-range values are held to 0..1, and without a server that answers the
// call returns at once, the volume is given up after its deadline with one line in the log.
#include "platform/sound/SoundVolume.h"
#include "platform/system/DetachedWork.h"
#include "platform/system/ProcessEnd.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "support/Pactl.h"

class SoundVolumeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void setsEveryChannelOfTheDefaultSink_data();
    void setsEveryChannelOfTheDefaultSink();
    void withoutAnsweringServerReturnsWithOneLogLine_data();
    void withoutAnsweringServerReturnsWithOneLogLine();
    void theLastVolumeIsSetWhenTheApplicationEndsUnderDetachedWork();

private:
    QList<int> m_before;
};

void SoundVolumeTest::initTestCase()
{
    bool ok = false;
    pactl({QStringLiteral("info")}, &ok);
    if (!ok)
        QSKIP("No sound server answers: run through scripts/test.sh, which starts one.");
    m_before = defaultSinkPercents();
    QVERIFY(!m_before.isEmpty());
}

void SoundVolumeTest::cleanupTestCase()
{
    if (!m_before.isEmpty())
        pactl({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"),
               QString::number(m_before.first()) + u'%'});
}

void SoundVolumeTest::setsEveryChannelOfTheDefaultSink_data()
{
    QTest::addColumn<double>("volume");
    QTest::addColumn<int>("percent");
    QTest::newRow("0.6") << 0.6 << 60;
    QTest::newRow("silent") << 0.0 << 0;
    QTest::newRow("full") << 1.0 << 100;
    QTest::newRow("a quarter") << 0.25 << 25;
    QTest::newRow("below the range") << -0.5 << 0;
    QTest::newRow("above the range") << 1.7 << 100;
}

void SoundVolumeTest::setsEveryChannelOfTheDefaultSink()
{
    QFETCH(double, volume);
    QFETCH(int, percent);
    // Start from a level that no row expects, so a call that changed nothing shows.
    pactl({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("37%")});
    SetSoundVolumeMBS(volume);
    // The volume is set on a thread of its own.
    const auto allAt = [percent] {
        const QList<int> percents = defaultSinkPercents();
        return !percents.isEmpty()
               && std::all_of(percents.cbegin(), percents.cend(), [percent](int p) { return p == percent; });
    };
    QTRY_VERIFY2_WITH_TIMEOUT(allAt(), qPrintable(pactl({QStringLiteral("get-sink-volume"), QStringLiteral("@DEFAULT_SINK@")})), 10000);
}

void SoundVolumeTest::withoutAnsweringServerReturnsWithOneLogLine_data()
{
    QTest::addColumn<bool>("serverListens");
    QTest::newRow("no server at the address") << false;
    // A socket that takes the connection but never speaks: only the deadline ends the call.
    QTest::newRow("server that never answers") << true;
}

void SoundVolumeTest::withoutAnsweringServerReturnsWithOneLogLine()
{
    QFETCH(bool, serverListens);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString socket = dir.filePath(QStringLiteral("native"));
    QLocalServer mute;
    if (serverListens)
        QVERIFY(mute.listen(socket));

    // A child process, so that the sound server of the other rows stays out of reach.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket);
    env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{category}: %{message}"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--set-volume"), QStringLiteral("0.6")});
    // Far above the one-second deadline: only a hang trips it.
    QVERIFY2(child.waitForFinished(15000), "SetSoundVolumeMBS hung without a sound server");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    const QStringList lines = QString::fromUtf8(child.readAllStandardError()).split(u'\n');
    const QStringList logged = lines.filter(QStringLiteral("velantoris.sound: "));
    QCOMPARE(logged.size(), 1);
    QVERIFY2(logged.first().contains(QStringLiteral("System output volume not set")), qPrintable(logged.first()));
    // A server that does not answer holds only the volume's own thread: the call came back
    // long before the attempt was given up.
    if (serverListens) {
        const qsizetype returned = lines.indexOf(QStringLiteral("returned"));
        QVERIFY2(returned >= 0 && returned < lines.indexOf(logged.first()), qPrintable(lines.join(u'\n')));
    }
}

// A volume asked for just before the application ends, in a process that then ends while
// work it never waits for still runs (and so skips the clean-up of its statics).
void SoundVolumeTest::theLastVolumeIsSetWhenTheApplicationEndsUnderDetachedWork()
{
    pactl({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("37%")});
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--set-volume-and-end"), QStringLiteral("0.6")});
    QVERIFY2(child.waitForFinished(15000), "the child did not end");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QList<int> percents = defaultSinkPercents();
    QVERIFY2(!percents.isEmpty()
                 && std::all_of(percents.cbegin(), percents.cend(), [](int p) { return p == 60; }),
             qPrintable(pactl({QStringLiteral("get-sink-volume"), QStringLiteral("@DEFAULT_SINK@")})));
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--set-volume-and-end") == 0) {
        {
            QCoreApplication app(argc, argv);
            SetSoundVolumeMBS(QByteArray(argv[2]).toDouble());
            DetachedWork::start([] {
                std::mutex mutex;
                std::condition_variable never;
                std::unique_lock lock(mutex);
                never.wait(lock, [] { return false; });
            });
        }
        return ProcessEnd::endProcess(0);
    }
    if (argc == 3 && qstrcmp(argv[1], "--set-volume") == 0) {
        QCoreApplication app(argc, argv);
        SetSoundVolumeMBS(QByteArray(argv[2]).toDouble());
        std::fputs("returned\n", stderr);
        std::fflush(stderr);
        return 0;
    }
    QCoreApplication app(argc, argv);
    SoundVolumeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SoundVolumeTest.moc"
