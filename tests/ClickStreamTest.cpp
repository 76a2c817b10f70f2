// The click's stream goes back to sleep however the clicks come: within 2 s of the last
// click it is corked and a server that suspends idle outputs suspends the output, after one
// click, after clicks that come within one drain (the server answers only a stream's newest
// drain), and after a click that could not be written. The clicks that were written are
// heard. The server is the test's own; it suspends an output as soon as nothing uses it.
#include "platform/files/Bundle.h"
#include "platform/sound/PulseLibrary.h"
#include "platform/sound/Sound.h"
#include "support/MonitorRecorder.h"
#include "support/Pactl.h"
#include "support/PrivateSoundServer.h"

#include <QElapsedTimer>
#include <QtTest>
#include <atomic>
#include <functional>
#include <memory>
#include <signal.h>

namespace {
constexpr qint64 kAsleepWithinMs = 2000;
constexpr int kHeardWithinMs = 1000;
// For what only sets a row up: a busy machine may take its time.
constexpr int kSetUpBoundMs = 10000;

// The writes of the sound library, which fail while failWrites is set: the server gives
// a client no way to make a write fail.
std::atomic<bool> failWrites{false};
std::atomic<int> failedWrites{0};
decltype(&pa_stream_write) libraryWrite = nullptr;

int writeOrFail(pa_stream *stream, const void *data, size_t bytes, pa_free_cb_t freeData, int64_t offset,
                pa_seek_mode_t seek)
{
    if (failWrites) {
        ++failedWrites;
        return -PA_ERR_INTERNAL;
    }
    return libraryWrite(stream, data, bytes, freeData, offset, seek);
}

// Before any client of the process uses the library. Its table of functions is not a
// constant, only handed out read-only, so it may be changed here.
void takeOverWrites()
{
    auto *pa = const_cast<PulseLibrary *>(PulseLibrary::get());
    libraryWrite = pa->stream_write;
    pa->stream_write = &writeOrFail;
}

// "Corked: yes" or "Corked: no" of each playback stream on the server.
QStringList playbackCorked()
{
    QStringList corked;
    for (const QString &line : pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")}).split(u'\n')) {
        if (line.trimmed().startsWith(u"Corked:"))
            corked << line.trimmed();
    }
    return corked;
}

bool theClickIsCorked()
{
    return playbackCorked() == QStringList{QStringLiteral("Corked: yes")};
}

bool theOutputSleeps()
{
    return outputState() == u"SUSPENDED";
}

// Milliseconds from `since` to the first time `seen` holds, asking the server again and
// again; -1 when it still does not hold boundMs after `since`.
qint64 msUntil(const QElapsedTimer &since, qint64 boundMs, const std::function<bool()> &seen)
{
    for (;;) {
        if (seen())
            return since.elapsed();
        if (since.elapsed() > boundMs)
            return -1;
        QThread::msleep(10);
    }
}

// The server stopped (SIGSTOP) for as long as it lives: it takes every request made meanwhile
// in one go once it goes on.
class HeldServer {
public:
    explicit HeldServer(pid_t pid)
        : m_pid(pid)
    {
        ::kill(m_pid, SIGSTOP);
    }
    ~HeldServer() { ::kill(m_pid, SIGCONT); }
    HeldServer(const HeldServer &) = delete;
    HeldServer &operator=(const HeldServer &) = delete;

private:
    pid_t m_pid;
};
} // namespace

class ClickStreamTest : public QObject {
    Q_OBJECT

public:
    explicit ClickStreamTest(const PrivateSoundServer &server)
        : m_server(server)
    {
    }

private:
    const PrivateSoundServer &m_server;
    MonitorRecorder recorder;

private Q_SLOTS:
    void initTestCase()
    {
        // Suspended as soon as nothing uses it, rather than after the usual seconds: the 2 s
        // then leave room for the pauses of a busy machine.
        bool loaded = false;
        pactl({QStringLiteral("load-module"), QStringLiteral("module-suspend-on-idle"), QStringLiteral("timeout=0")}, &loaded);
        QVERIFY2(loaded, "module-suspend-on-idle could not be loaded");
    }

    void asleepSoonAfterTheLastClick_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("apartMs");
        QTest::addColumn<bool>("writeFails");
        QTest::newRow("one click") << 1 << 0 << false;
        QTest::newRow("two clicks 30 ms apart") << 2 << 30 << false;
        QTest::newRow("five clicks 20 ms apart") << 5 << 20 << false;
        QTest::newRow("one click whose write fails") << 1 << 0 << true;
    }

    void asleepSoonAfterTheLastClick()
    {
        QFETCH(int, clicks);
        QFETCH(int, apartMs);
        QFETCH(bool, writeFails);
        const std::optional<FolderItem> resources = Bundle::ResourcesFolder();
        QVERIFY(resources);
        const std::unique_ptr<Sound> sound(Sound::open(resources->child(QStringLiteral("click.wav")).path()));
        QVERIFY(sound);
        QSignalSpy playing(sound.get(), &Sound::playing);
        // A first play makes the stream ready: a play asked for before is held until then, and
        // quicker ones would be one.
        sound->Play();
        QTRY_COMPARE_WITH_TIMEOUT(playing.size(), 1, kSetUpBoundMs);
        playing.clear();
        // That play over, the recording on, the stream corked and the output asleep: what is
        // heard is the clicks, and they wake the output.
        QTRY_VERIFY_WITH_TIMEOUT(theClickIsCorked() && theOutputSleeps(), kSetUpBoundMs);
        QVERIFY2(recorder.startLettingOutputSleep(), qPrintable(recorder.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(theClickIsCorked() && theOutputSleeps(), kSetUpBoundMs);

        // The server is held while the clicks are made, as a sound card waking from its sleep
        // holds them: they come within one drain, however far apart.
        QVERIFY(m_server.pid() > 0);
        failWrites = writeFails;
        failedWrites = 0;
        QElapsedTimer sinceFirst;
        QElapsedTimer sinceLast;
        {
            const HeldServer held(m_server.pid());
            sinceFirst.start();
            for (int i = 0; i < clicks; ++i) {
                if (const qint64 wait = qint64(i) * apartMs - sinceFirst.elapsed(); wait > 0)
                    QThread::msleep(ulong(wait));
                sound->Play();
                sinceLast.start();
            }
        }
        failWrites = false;
        const qint64 corkedMs = msUntil(sinceLast, kAsleepWithinMs, theClickIsCorked);
        const qint64 asleepMs = msUntil(sinceLast, kAsleepWithinMs, theOutputSleeps);
        qInfo("%d clicks in %lld ms: corked %lld ms, the output asleep %lld ms after the last",
              clicks, sinceFirst.elapsed() - sinceLast.elapsed(), corkedMs, asleepMs);
        QVERIFY2(corkedMs >= 0, qPrintable(playbackCorked().join(u", ")));
        QVERIFY2(asleepMs >= 0, qPrintable(outputState()));

        // What the server played is on its way to the recording; a pause of the machine may
        // hold it back a while.
        QTest::qWait(kHeardWithinMs);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorString()));
        qInfo("heard: peak %d, %lld ms loud", recorder.peakAmplitude(), recorder.nonSilentMs());
        if (writeFails) {
            QCOMPARE(failedWrites.load(), 1);
            QCOMPARE(playing.size(), 0);
            QCOMPARE(recorder.nonSilentMs(), 0);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(playing.size(), clicks, kSetUpBoundMs);
        QVERIFY(recorder.peakAmplitude() > 3000);
        QVERIFY(recorder.nonSilentMs() >= 10);
    }
};

int main(int argc, char **argv)
{
    PrivateSoundServer server;
    if (!server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
        return 1;
    }
    server.use();
    if (!PulseLibrary::get()) {
        std::fputs("libpulse is not installed\n", stderr);
        return 1;
    }
    takeOverWrites();
    QCoreApplication app(argc, argv);
    ClickStreamTest test(server);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "ClickStreamTest.moc"
