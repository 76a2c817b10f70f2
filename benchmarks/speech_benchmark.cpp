// Measures speech, the click and quitting. Not a test: it measures and prints.
//  - the first Read after a fresh start against a later one: the application started as a
//    user starts it, a one-word text read once the main window has been painted and a moment
//    has passed, then read again; the time from the press on the Read picture to the first
//    samples handed to the sound server, for each (speech_benchmark --first-read: only this);
//  - start: from startSpeakingString to the first samples handed to the sound server;
//  - stop: from stopSpeaking to the speech stream closed (the server drops what it held),
//    to the end reported, and to the synthesis abandoned (the worker idle again);
//  - the same, 100 times on a 1 MB text, with every core kept busy by other processes,
//    with the number of Reads that gave no sound at all;
//  - quitting: from the Quit command to the process gone, while reading and while idle, and
//    idle with a sound server that never answers;
//  - a volume step (system volume and click) with the sound server stopped, and with one
//    that never answers: the time before the event loop runs again;
//  - the click (speech_benchmark --click: only this): from Play to the server playing it,
//    after a while of silence (long enough for a server that suspends idle outputs to have
//    done so) and right after another click, with what the server says of its output while
//    the click is silent.
// Needs a sound server (the test one will do).
#include "app/App.h"
#include "app/BundleResources.h"
#include "app/DivivMabo.h"
#include "app/MW.h"
#include "app/MyNSSpeechSynthesizerMBS.h"
#include "app/StartUp.h"
#include "platform/sound/Sound.h"
#include "platform/widgets/Canvas.h"
#include "platform/speech/EspeakEngine.h"
#include "platform/speech/NSSpeechSynthesizerMBS.h"
#include "platform/speech/SpeechPlayback.h"
#include "platform/system/ProcessEnd.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Run {
    double firstAudioMs = -1;
    double sinkStoppedMs = -1;
    double endReportedMs = -1;
    double workerEndedMs = -1;
};

QString megabyteText()
{
    QString text;
    text.reserve(1024 * 1024);
    while (text.size() < 1024 * 1024)
        text += QStringLiteral("A megabyte of plain text, sentence after sentence, read aloud. ");
    return text;
}

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

qint64 nowNs()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
}

Run measure(NSSpeechSynthesizerMBS &synthesizer, const QString &text, int speakMs, int settleMs)
{
    Run run;
    QEventLoop loop;
    qint64 startNs = 0;
    const QMetaObject::Connection first = QObject::connect(
        SpeechPlayback::instance(), &SpeechPlayback::firstAudioWritten, &loop, [&](qint64 atNs) {
            run.firstAudioMs = (atNs - startNs) / 1e6;
            loop.quit();
        });
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    startNs = nowNs();
    if (!synthesizer.startSpeakingString(text)) {
        QObject::disconnect(first);
        return run;
    }
    if (run.firstAudioMs < 0)
        loop.exec();
    QObject::disconnect(first);

    pause(speakMs);
    QElapsedTimer clock;
    QEventLoop ended;
    const QMetaObject::Connection finished = QObject::connect(
        &synthesizer, &NSSpeechSynthesizerMBS::didFinishSpeaking, &ended, [&](bool) {
            run.endReportedMs = clock.nsecsElapsed() / 1e6;
            ended.quit();
        });
    QTimer::singleShot(3000, &ended, &QEventLoop::quit);
    clock.start();
    synthesizer.stopSpeaking();
    run.sinkStoppedMs = clock.nsecsElapsed() / 1e6;
    if (run.endReportedMs < 0)
        ended.exec();
    QObject::disconnect(finished);
    if (EspeakEngine::instance().waitUntilIdle(3000))
        run.workerEndedMs = clock.nsecsElapsed() / 1e6;
    pause(settleMs);
    return run;
}

// min / median / 99th percentile / max of the values measured (negative: not measured).
QString spread(std::vector<double> values)
{
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0; }),
                 values.end());
    if (values.empty())
        return QStringLiteral("none measured");
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) {
        return values[std::min(values.size() - 1, size_t(std::ceil(q * double(values.size()))) - (q > 0 ? 1 : 0))];
    };
    return QStringLiteral("%1 / %2 / %3 / %4 ms")
        .arg(values.front(), 0, 'f', 2)
        .arg(at(0.5), 0, 'f', 2)
        .arg(at(0.99), 0, 'f', 2)
        .arg(values.back(), 0, 'f', 2);
}

void report(const char *label, const std::vector<Run> &runs)
{
    std::vector<double> first, sink, ended, worker;
    for (const Run &run : runs) {
        first.push_back(run.firstAudioMs);
        sink.push_back(run.sinkStoppedMs);
        ended.push_back(run.endReportedMs);
        worker.push_back(run.workerEndedMs);
    }
    std::printf("%s (%zu runs; min / median / p99 / max)\n", label, runs.size());
    std::printf("  start -> first audio written to the server: %s\n", qPrintable(spread(first)));
    std::printf("  stop  -> speech stream closed (silence):    %s\n", qPrintable(spread(sink)));
    std::printf("  stop  -> end reported (didFinishSpeaking):  %s\n", qPrintable(spread(ended)));
    std::printf("  stop  -> synthesis worker ended:            %s\n", qPrintable(spread(worker)));
    std::printf("  Reads that gave no sound:                   %lld\n",
                static_cast<long long>(std::count_if(runs.cbegin(), runs.cend(),
                                                     [](const Run &r) { return r.firstAudioMs < 0; })));
}

// Every core kept busy by processes of their own, as on a machine shared with builds.
class BusyCores {
public:
    BusyCores()
    {
        for (int i = 0; i < QThread::idealThreadCount(); ++i) {
            auto *p = new QProcess;
            p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--busy")});
            m_processes.emplace_back(p);
        }
        for (auto &p : m_processes)
            p->waitForStarted();
    }
    ~BusyCores()
    {
        for (auto &p : m_processes) {
            p->kill();
            p->waitForFinished();
        }
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

int busy()
{
    std::atomic<unsigned long> n{0};
    for (;;)
        n.fetch_add(1, std::memory_order_relaxed);
}

// The application, started as a user starts it; quits from the menu's Quit after a moment,
// while reading a 1 MB text or idle.
int quitChild(int argc, char **argv, bool reading)
{
    Velantoris::App app(argc, argv);
    Velantoris::StartUpRoutine(app);
    app.Event_Open();
    if (reading) {
        MW()->TA()->setPlainText(megabyteText());
        app.SomeThingHasChanged = false; // nothing to save: Quit asks nothing
        MW()->CnvsLire_MouseDown(0, 0);
    }
    QTimer::singleShot(700, &app, [&app] {
        std::fputs("quitting\n", stdout);
        std::fflush(stdout);
        app.QuitRequested();
    });
    return app.exec();
}

double quitMs(const QString &mode)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {mode});
    QElapsedTimer clock;
    QByteArray out;
    while (!out.contains("quitting") && child.waitForReadyRead(10000))
        out += child.readAllStandardOutput();
    if (!out.contains("quitting")) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    clock.start();
    if (!child.waitForFinished(10000)) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    return clock.nsecsElapsed() / 1e6;
}

// The first Read after a fresh start. A user's first click comes at the earliest some
// hundreds of milliseconds after the window shows: the splash window, up in front of it, is
// clicked away first.
constexpr int kFirstClickAfterPaintMs = 500;
bool firstReadChild = false;

// In the child, the application started by its own main routine: once the main window has
// been painted and the moment above has passed, a press on the Read picture reads one word;
// once it is spoken, a second press reads it again. Prints, in milliseconds, the time from
// each press to the first audio handed to the sound server: "first-read later-read".
class TwoReads : public QObject {
public:
    TwoReads() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<Velantoris::MW *>(watched)) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(kFirstClickAfterPaintMs - 100, this, [] {
                MW()->TA()->setPlainText(QStringLiteral("Hello"));
                App()->SomeThingHasChanged = false; // nothing to save: quitting asks nothing
            });
            QTimer::singleShot(kFirstClickAfterPaintMs, this, [this] { read(); });
        }
        return false;
    }

private:
    void read()
    {
        const qint64 pressNs = nowNs();
        Canvas *picture = MW()->CnvsLire();
        const QPointF at(picture->width() / 2.0, picture->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, picture->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(picture, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, picture->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(picture, &release);
        // Made by the Read at the latest; its report comes through the event loop, later.
        SpeechPlayback *playback = SpeechPlayback::existing();
        if (!playback) {
            std::printf("no speech\n");
            QCoreApplication::exit(1);
            return;
        }
        QObject::connect(playback, &SpeechPlayback::firstAudioWritten, this,
                         [this, pressNs](qint64 atNs) { m_ms.push_back((atNs - pressNs) / 1e6); },
                         Qt::SingleShotConnection);
        QObject::connect(MW()->MacSpeech, &NSSpeechSynthesizerMBS::didFinishSpeaking, this,
                         [this](bool) { QTimer::singleShot(300, this, [this] { next(); }); },
                         Qt::SingleShotConnection);
    }

    void next()
    {
        if (m_ms.size() < 2 && m_reads++ < 2) {
            read();
            return;
        }
        if (m_ms.size() == 2)
            std::printf("%.3f %.3f\n", m_ms[0], m_ms[1]);
        else
            std::printf("no sound\n");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    std::vector<double> m_ms;
    int m_reads = 1;
};

void watchForTheFirstPaint()
{
    if (firstReadChild)
        new TwoReads;
}

// The first and a later Read of a session, over fresh starts, each in a home of its own
// (no saved voice, so no greeting): a first start, not counted, warms the file cache.
void firstReadAgainstLaterRead(int starts)
{
    std::vector<double> first, later;
    for (int i = 0; i <= starts; ++i) {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-read-child")});
        if (!child.waitForFinished(30000)) {
            child.kill();
            child.waitForFinished();
        }
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        if (fields.size() != 2) {
            std::printf("first Read after a fresh start: the child measured nothing (no sound server?)\n");
            return;
        }
        if (i == 0)
            continue;
        first.push_back(fields.at(0).toDouble());
        later.push_back(fields.at(1).toDouble());
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    const auto all = [](const std::vector<double> &v) {
        QStringList figures;
        for (double ms : v)
            figures << QString::number(ms, 'f', 1);
        return figures.join(QStringLiteral(", "));
    };
    std::printf("press on Read -> first audio written, one word, %d fresh starts, first click %d ms after "
                "the first paint:\n",
                starts, kFirstClickAfterPaintMs);
    std::printf("  first Read of the session: median %.2f ms (%s)\n", median(first), qPrintable(all(first)));
    std::printf("  second Read:               median %.2f ms (%s)\n\n", median(later), qPrintable(all(later)));
}

// The state of the server's default output as pactl tells it ("RUNNING", "SUSPENDED"...).
QString defaultSinkState()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
    pactl.waitForFinished(10000);
    QProcess name;
    name.start(QStringLiteral("pactl"), {QStringLiteral("get-default-sink")});
    name.waitForFinished(10000);
    const QByteArray sink = name.readAllStandardOutput().trimmed();
    for (const QByteArray &line : pactl.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() >= 5 && fields.at(1) == sink)
            return QString::fromLatin1(fields.at(4));
    }
    return QStringLiteral("unknown");
}

// From Play to the server playing the click, in ms; -1 when it never said so.
double clickMs(Sound *sound)
{
    double ms = -1;
    QEventLoop loop;
    qint64 playNs = 0;
    const QMetaObject::Connection playing = QObject::connect(sound, &Sound::playing, &loop, [&](qint64 atNs) {
        ms = (atNs - playNs) / 1e6;
        loop.quit();
    });
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    playNs = nowNs();
    sound->Play();
    loop.exec();
    QObject::disconnect(playing);
    return ms;
}

// The click after silence and right after another: a first play made ready (the connection
// and the stream), then rounds of a silence, a click, 300 ms, a click.
void clickAfterSilence(int rounds, int silenceMs)
{
    Sound *sound = click();
    if (!sound || clickMs(sound) < 0) {
        std::printf("the click: no sound server, or the click never played\n");
        return;
    }
    std::vector<double> afterSilence, afterClick;
    QStringList silentStates;
    for (int i = 0; i < rounds; ++i) {
        pause(silenceMs);
        silentStates << defaultSinkState();
        afterSilence.push_back(clickMs(sound));
        pause(300);
        afterClick.push_back(clickMs(sound));
    }
    silentStates.removeDuplicates();
    std::printf("click: Play -> the server playing it (its last request answered), %d rounds "
                "(min / median / p99 / max); the output after %d ms of silence: %s\n",
                rounds, silenceMs, qPrintable(silentStates.join(QStringLiteral(", "))));
    std::printf("  after the silence: %s\n", qPrintable(spread(afterSilence)));
    std::printf("  300 ms after another click: %s\n\n", qPrintable(spread(afterClick)));
}

// A volume step as the volume box makes it: the system volume and the click.
QString volumeSteps(int steps)
{
    std::vector<double> times;
    for (int i = 0; i < steps; ++i) {
        QElapsedTimer clock;
        clock.start();
        DivivMabo::AdjustSoundVolume(0.5 + (i % 2) / 10.0);
        times.push_back(clock.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents();
    }
    return spread(times);
}

} // namespace
Q_COREAPP_STARTUP_FUNCTION(watchForTheFirstPaint)

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--busy") == 0)
        return busy();
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The quitting children end as the application's own main does.
    if (argc == 2 && (qstrcmp(argv[1], "--quit-reading") == 0 || qstrcmp(argv[1], "--quit-idle") == 0))
        return ProcessEnd::endProcess(quitChild(argc, argv, qstrcmp(argv[1], "--quit-reading") == 0));
    if (argc == 2 && qstrcmp(argv[1], "--first-read-child") == 0) {
        firstReadChild = true;
        int one = 1;
        return Velantoris::Main(one, argv);
    }
    constexpr int kFreshStarts = 12;
    if (argc == 2 && qstrcmp(argv[1], "--click") == 0) {
        QApplication app(argc, argv);
        clickAfterSilence(10, 6000);
        return 0;
    }
    if (argc == 2 && qstrcmp(argv[1], "--first-read") == 0) {
        QCoreApplication app(argc, argv);
        firstReadAgainstLaterRead(kFreshStarts);
        return 0;
    }

    // Settings of the quitting children stay in a folder of their own.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("HOME", home.path().toLocal8Bit());
    Velantoris::App app(argc, argv);
    firstReadAgainstLaterRead(kFreshStarts);

    const QString megabyte = megabyteText();
    const QString word = QStringLiteral("Hello");
    std::printf("voices: %d\n", NSSpeechSynthesizerMBS::availableVoicesCount());
    NSSpeechSynthesizerMBS synthesizer;

    // The first run also connects to the sound server: shown on its own.
    const Run cold = measure(synthesizer, word, 300, 200);
    if (cold.firstAudioMs < 0) {
        std::printf("speech could not start: no sound server or no voice\n");
        return 1;
    }
    std::printf("first utterance of the process: start -> first audio written: %.2f ms\n\n",
                cold.firstAudioMs);
    std::vector<Run> wordRuns, megabyteRuns;
    for (int i = 0; i < 7; ++i) {
        wordRuns.push_back(measure(synthesizer, word, 300, 200));
        megabyteRuns.push_back(measure(synthesizer, megabyte, 300, 200));
    }
    report("one word, idle machine", wordRuns);
    report("1 MB text, idle machine", megabyteRuns);

    {
        BusyCores busyCores;
        std::vector<Run> loaded;
        for (int i = 0; i < 100; ++i)
            loaded.push_back(measure(synthesizer, megabyte, 100 + (i % 5) * 50, 50));
        report(qPrintable(QStringLiteral("1 MB text, Read -> Stop, %1 busy processes")
                              .arg(QThread::idealThreadCount())),
               loaded);
    }

    std::vector<double> quitReading, quitIdle;
    for (int i = 0; i < 10; ++i) {
        quitReading.push_back(quitMs(QStringLiteral("--quit-reading")));
        quitIdle.push_back(quitMs(QStringLiteral("--quit-idle")));
    }
    std::printf("\nQuit -> process gone, while reading: %s\n", qPrintable(spread(quitReading)));
    std::printf("Quit -> process gone, idle:          %s\n", qPrintable(spread(quitIdle)));

    // From here on the sound server is out of reach: a new connection finds none.
    qputenv("PULSE_SERVER", "unix:/nonexistent/velantoris-no-server");
    std::printf("volume step, sound server stopped:        %s\n", qPrintable(volumeSteps(20)));
    QTemporaryDir sockets;
    QLocalServer mute; // takes connections, never answers
    const QString socket = sockets.filePath(QStringLiteral("native"));
    mute.listen(socket);
    qputenv("PULSE_SERVER", (QStringLiteral("unix:") + socket).toLocal8Bit());
    std::printf("volume step, sound server never answers:  %s\n", qPrintable(volumeSteps(20)));
    // espeak-ng's start-up waits for that server as the application quits.
    std::vector<double> quitSilent;
    for (int i = 0; i < 5; ++i)
        quitSilent.push_back(quitMs(QStringLiteral("--quit-idle")));
    std::printf("Quit -> process gone, idle, sound server never answers: %s\n", qPrintable(spread(quitSilent)));
    return 0;
}
