// Measures speech, the click and quitting. Not a test: it measures and prints.
//  - start: from startSpeakingString to the first samples handed to the sound server;
//  - stop: from stopSpeaking to the speech stream closed (the server drops what it held),
//    to the end reported, and to the synthesis abandoned (the worker idle again);
//  - the same, 100 times on a 1 MB text, with every core kept busy by other processes,
//    with the number of Reads that gave no sound at all;
//  - quitting: from the Quit command to the process gone, while reading and while idle;
//  - a volume step (system volume and click) with the sound server stopped, and with one
//    that never answers: the time before the event loop runs again.
// Needs a sound server (the test one will do).
#include "app/App.h"
#include "app/DivivMabo.h"
#include "app/MW.h"
#include "app/StartUp.h"
#include "platform/EspeakEngine.h"
#include "platform/NSSpeechSynthesizerMBS.h"
#include "platform/SpeechPlayback.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalServer>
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

Run measure(NSSpeechSynthesizerMBS &synthesizer, const QString &text, int speakMs, int settleMs)
{
    Run run;
    QEventLoop loop;
    const QMetaObject::Connection first = QObject::connect(
        SpeechPlayback::instance(), &SpeechPlayback::firstAudioWritten, &loop, [&](qint64 ns) {
            run.firstAudioMs = ns / 1e6;
            loop.quit();
        });
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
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

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--busy") == 0)
        return busy();
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 2 && (qstrcmp(argv[1], "--quit-reading") == 0 || qstrcmp(argv[1], "--quit-idle") == 0))
        return quitChild(argc, argv, qstrcmp(argv[1], "--quit-reading") == 0);

    // Settings of the quitting children stay in a folder of their own.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("HOME", home.path().toLocal8Bit());
    Velantoris::App app(argc, argv);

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
    return 0;
}
