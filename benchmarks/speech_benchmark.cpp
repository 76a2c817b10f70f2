// Measures how fast speech starts and stops, for a one-word text and for a 1 MB text:
//  - start: from startSpeakingString to the first samples handed to the sound server;
//  - stop: from stopSpeaking to the sink stopped (the server's stream closed, which drops
//    what it held) and to the synthesis abandoned (the worker idle again).
// Needs a sound server (the test one will do). Prints the median of a few runs.
#include "platform/EspeakEngine.h"
#include "platform/NSSpeechSynthesizerMBS.h"
#include "platform/SpeechPlayback.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

struct Run {
    double firstAudioMs = -1;
    double sinkStoppedMs = -1;
    double workerEndedMs = -1;
};

double median(QList<double> values)
{
    values.removeIf([](double v) { return v < 0; });
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype mid = values.size() / 2;
    return values.size() % 2 ? values.at(mid) : (values.at(mid - 1) + values.at(mid)) / 2;
}

Run measure(NSSpeechSynthesizerMBS &synthesizer, const QString &text)
{
    Run run;
    QElapsedTimer clock;
    QEventLoop loop;
    const QMetaObject::Connection connection = QObject::connect(
        SpeechPlayback::instance(), &SpeechPlayback::firstAudioWritten, &loop, [&] {
            run.firstAudioMs = clock.nsecsElapsed() / 1e6;
            loop.quit();
        });
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    clock.start();
    if (!synthesizer.startSpeakingString(text)) {
        QObject::disconnect(connection);
        return run;
    }
    if (run.firstAudioMs < 0)
        loop.exec();
    QObject::disconnect(connection);

    // Let it speak a little, then stop.
    QEventLoop speaking;
    QTimer::singleShot(300, &speaking, &QEventLoop::quit);
    speaking.exec();
    clock.restart();
    synthesizer.stopSpeaking();
    run.sinkStoppedMs = clock.nsecsElapsed() / 1e6;
    if (EspeakEngine::instance().waitUntilIdle(2000))
        run.workerEndedMs = clock.nsecsElapsed() / 1e6;

    // Deliver the end report and leave the server a moment before the next run.
    QEventLoop pause;
    QTimer::singleShot(200, &pause, &QEventLoop::quit);
    pause.exec();
    return run;
}

void report(const char *label, const QList<Run> &runs)
{
    QList<double> first, sink, worker;
    for (const Run &run : runs) {
        first.append(run.firstAudioMs);
        sink.append(run.sinkStoppedMs);
        worker.append(run.workerEndedMs);
    }
    std::printf("%-10s start -> first audio written to the server: %8.2f ms (median of %lld)\n",
                label, median(first), static_cast<long long>(runs.size()));
    std::printf("%-10s stop  -> sink stopped (silence):             %8.2f ms\n", label,
                median(sink));
    std::printf("%-10s stop  -> synthesis worker ended:             %8.2f ms\n", label,
                median(worker));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int kRuns = 7;

    QString megabyte;
    megabyte.reserve(1024 * 1024);
    while (megabyte.size() < 1024 * 1024)
        megabyte += QStringLiteral("A megabyte of plain text, sentence after sentence, read aloud. ");
    const QString word = QStringLiteral("Hello");

    // The voice list is read once per process, as the application does at start-up.
    std::printf("voices: %d\n", NSSpeechSynthesizerMBS::availableVoicesCount());
    NSSpeechSynthesizerMBS synthesizer;

    // The first run also opens the audio output: shown on its own, left out of the medians.
    const Run cold = measure(synthesizer, word);
    if (cold.firstAudioMs < 0) {
        std::printf("speech could not start: no sound server or no voice\n");
        return 1;
    }
    std::printf("first utterance of the process: start -> first audio written: %.2f ms\n",
                cold.firstAudioMs);
    QList<Run> wordRuns, megabyteRuns;
    for (int i = 0; i < kRuns; ++i) {
        wordRuns.append(measure(synthesizer, word));
        megabyteRuns.append(measure(synthesizer, megabyte));
    }
    report("one word", wordRuns);
    report("1 MB text", megabyteRuns);
    return 0;
}
