// The speech synthesizer against the real libespeak-ng and the test sound server: the voice
// list, how every utterance ends (exactly once, on the GUI thread), that speech is heard and
// that a stop silences it, awkward texts, the refusals without sound server or voices, and
// the engine's end with the application.
#include "platform/speech/EspeakEngine.h"
#include "platform/speech/NSSpeechSynthesizerMBS.h"
#include "platform/speech/SpeechAudioStream.h"
#include "platform/system/ProcessEnd.h"
#include "support/MonitorRecorder.h"
#include "support/RepeatedStall.h"
#include "support/SilentLocalServer.h"
#include "support/SoundAfterStop.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QtTest>

namespace {

// Records each end of utterance as the class's own handler sees it, and checks that the
// signal follows the handler on the GUI thread.
class RecordingSynthesizer : public NSSpeechSynthesizerMBS {
public:
    explicit RecordingSynthesizer(const QString &voice = QString())
        : NSSpeechSynthesizerMBS(voice)
    {
        connect(this, &NSSpeechSynthesizerMBS::didFinishSpeaking, this, [this](bool finished) {
            signalled.append(finished);
            if (signalled.size() != ends.size() || signalled.last() != ends.last())
                orderBroken = true;
        });
    }

    QList<bool> ends;
    QList<bool> signalled;
    QList<qint64> endTimes; // ms on `clock`
    QElapsedTimer clock;
    bool wrongThread = false;
    bool orderBroken = false;

protected:
    void Event_didFinishSpeaking(bool finished) override
    {
        if (QThread::currentThread() != qApp->thread())
            wrongThread = true;
        ends.append(finished);
        endTimes.append(clock.isValid() ? clock.elapsed() : -1);
    }
};

class CountingSynthesizer : public NSSpeechSynthesizerMBS {
public:
    static inline int events = 0;

protected:
    void Event_didFinishSpeaking(bool) override { ++events; }
};

QString longText()
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("The quick brown fox jumps over the lazy dog, sentence %1 of a long "
                               "text that keeps the synthesizer talking. ")
                    .arg(i);
    return text;
}

const QString kShortText = QStringLiteral("Hello, this is a test of the speech synthesizer.");

} // namespace

class NSSpeechSynthesizerMBSTest : public QObject {
    Q_OBJECT

private slots:
    void voicesAreListedInEngineOrder();
    void voiceAttributes_data();
    void voiceAttributes();
    void everyListedVoiceCanBeSet();
    void constructorChoosesVoice_data();
    void constructorChoosesVoice();

    void shortTextIsHeardAndFinishesOnce();
    void stopSilencesAtOnceAndReportsNotFinished();
    void newUtteranceCutsOffThePrevious();
    void stopIsHarmlessWhenSilentAndOnlyStopsOwnSpeech();
    void deletedWhileSpeakingReportsNothing();
    void awkwardTextsDoNotCrash_data();
    void awkwardTextsDoNotCrash();

    void stalledSynthesisHoldsUpNeitherTheNextNorTheEnd();
    void refusesAtOnceWithoutSoundServer();
    void listsNoVoiceFromEmptyDataFolder();
    void theEngineEndsWithTheApplication_data();
    void theEngineEndsWithTheApplication();
};

void NSSpeechSynthesizerMBSTest::voicesAreListedInEngineOrder()
{
    const qint32 count = NSSpeechSynthesizerMBS::availableVoicesCount();
    QVERIFY2(count > 100, qPrintable(QString::number(count)));

    QSet<QString> seen;
    for (qint32 i = 0; i < count; ++i) {
        const QString id = NSSpeechSynthesizerMBS::availableVoice(i);
        QVERIFY2(!id.isEmpty(), qPrintable(QString::number(i)));
        QVERIFY2(!seen.contains(id), qPrintable(id));
        seen.insert(id);
        // Variants ("gmw/en+f3", "!v/...") are not voices.
        QVERIFY2(!id.contains(QLatin1Char('+')) && !id.startsWith(QLatin1String("!v")),
                 qPrintable(id));
    }
    QCOMPARE(NSSpeechSynthesizerMBS::availableVoice(-1), QString());
    QCOMPARE(NSSpeechSynthesizerMBS::availableVoice(count), QString());

    // espeak-ng's own listing starts with the same voice.
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("--voices")});
    QVERIFY(espeak.waitForFinished(10000));
    const QStringList lines = QString::fromUtf8(espeak.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(lines.size() > 1);
    const QStringList first = lines.at(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QVERIFY(first.size() >= 5);
    QCOMPARE(NSSpeechSynthesizerMBS::availableVoice(0), first.at(4));
    QCOMPARE(NSSpeechSynthesizerMBS::attributesForVoice(first.at(4))->Name,
             QString(first.at(3)).replace(QLatin1Char('_'), QLatin1Char(' ')));
}

void NSSpeechSynthesizerMBSTest::voiceAttributes_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("gender");

    QTest::newRow("English") << "gmw/en" << true << "English (Great Britain)" << "en-gb" << "Male";
    QTest::newRow("French") << "roa/fr" << true << "French (France)" << "fr-fr" << "Male";
    QTest::newRow("German") << "gmw/de" << true << "German" << "de" << "Male";
    QTest::newRow("mixed case") << "sit/yue-Latn-jyutping" << true
                                << "Chinese (Cantonese, latin as Jyutping)" << "yue" << "Male";
    QTest::newRow("empty") << "" << false << "" << "" << "";
    QTest::newRow("unknown") << "xx/nowhere" << false << "" << "" << "";
    QTest::newRow("variant") << "gmw/en+f3" << false << "" << "" << "";
    QTest::newRow("a name, not an identifier") << "German" << false << "" << "" << "";
    QTest::newRow("wrong case") << "GMW/EN" << false << "" << "" << "";
}

void NSSpeechSynthesizerMBSTest::voiceAttributes()
{
    QFETCH(QString, identifier);
    QFETCH(bool, known);

    const std::optional<NSVoiceMBS> voice = NSSpeechSynthesizerMBS::attributesForVoice(identifier);
    QCOMPARE(voice.has_value(), known);
    if (!known)
        return;
    QTEST(voice->Name, "name");
    QCOMPARE(voice->Identifier, identifier);
    QTEST(voice->Language, "language");
    QTEST(voice->Gender, "gender");
    QCOMPARE(voice->Age, 0);
}

void NSSpeechSynthesizerMBSTest::everyListedVoiceCanBeSet()
{
    NSSpeechSynthesizerMBS synthesizer;
    const qint32 count = NSSpeechSynthesizerMBS::availableVoicesCount();
    for (qint32 i = 0; i < count; ++i) {
        const QString id = NSSpeechSynthesizerMBS::availableVoice(i);
        QVERIFY2(synthesizer.setVoice(id), qPrintable(id));
        QCOMPARE(synthesizer.voice(), id);
        // ...and espeak-ng really takes each of them by that identifier.
        QVERIFY2(EspeakEngine::instance().loadVoice(id), qPrintable(id));
        const std::optional<NSVoiceMBS> voice = NSSpeechSynthesizerMBS::attributesForVoice(id);
        QVERIFY(voice);
        QVERIFY2(voice->Gender.isEmpty() || voice->Gender == QLatin1String("Male")
                     || voice->Gender == QLatin1String("Female"),
                 qPrintable(voice->Gender));
        QVERIFY2(!voice->Name.isEmpty() && !voice->Language.isEmpty(), qPrintable(id));
    }

    // A refused voice leaves the one in use.
    QVERIFY(synthesizer.setVoice(QStringLiteral("gmw/de")));
    QVERIFY(!synthesizer.setVoice(QStringLiteral("gmw/en+f3")));
    QVERIFY(!synthesizer.setVoice(QString()));
    QVERIFY(!synthesizer.setVoice(QStringLiteral("xx/nowhere")));
    QCOMPARE(synthesizer.voice(), QStringLiteral("gmw/de"));
}

void NSSpeechSynthesizerMBSTest::constructorChoosesVoice_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty: default voice") << "" << "gmw/en";
    QTest::newRow("a voice") << "roa/fr" << "roa/fr";
    QTest::newRow("unknown: default voice") << "xx/nowhere" << "gmw/en";
}

void NSSpeechSynthesizerMBSTest::constructorChoosesVoice()
{
    QFETCH(QString, identifier);
    QCOMPARE(NSSpeechSynthesizerMBS::defaultVoice(), QStringLiteral("gmw/en"));
    QCOMPARE(NSSpeechSynthesizerMBS().voice(), QStringLiteral("gmw/en"));
    QTEST(NSSpeechSynthesizerMBS(identifier).voice(), "expected");
}

void NSSpeechSynthesizerMBSTest::shortTextIsHeardAndFinishesOnce()
{
    MonitorRecorder recorder;
    QVERIFY2(recorder.start(), qPrintable(recorder.errorString()));

    RecordingSynthesizer synthesizer;
    synthesizer.clock.start();
    QVERIFY(synthesizer.startSpeakingString(kShortText));
    QVERIFY(synthesizer.isSpeaking());
    QTRY_COMPARE_WITH_TIMEOUT(synthesizer.ends.size(), 1, 15000);
    QVERIFY(!synthesizer.isSpeaking());
    QTest::qWait(400);
    QVERIFY2(recorder.stop(), qPrintable(recorder.errorString()));

    QCOMPARE(synthesizer.ends, QList<bool>{true});
    QCOMPARE(synthesizer.signalled, QList<bool>{true});
    QVERIFY(!synthesizer.wrongThread);
    QVERIFY(!synthesizer.orderBroken);

    const qint64 span = recorder.soundSpanMs();
    qInfo() << "peak" << recorder.peakAmplitude() << "loud ms" << recorder.nonSilentMs()
            << "span ms" << span << "finished after ms" << synthesizer.endTimes.first();
    QVERIFY2(recorder.peakAmplitude() > 3000, qPrintable(QString::number(recorder.peakAmplitude())));
    QVERIFY2(recorder.nonSilentMs() >= 500, qPrintable(QString::number(recorder.nonSilentMs())));
    // "Finished" means played: it does not come while the sentence is still sounding.
    QVERIFY2(synthesizer.endTimes.first() >= span - 150,
             qPrintable(QStringLiteral("%1 < %2").arg(synthesizer.endTimes.first()).arg(span)));
}

void NSSpeechSynthesizerMBSTest::stopSilencesAtOnceAndReportsNotFinished()
{
    // Spoken and stopped three times, with a silence in between: what is heard of each
    // round is measured against the time it was spoken.
    constexpr int kRounds = 3;
    MonitorRecorder recorder;
    QVERIFY2(recorder.start(), qPrintable(recorder.errorString()));

    RecordingSynthesizer synthesizer;
    QList<qint64> spokenMs;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer speaking;
        speaking.start();
        QVERIFY(synthesizer.startSpeakingString(longText()));
        QTest::qWait(1000);
        QVERIFY(synthesizer.isSpeaking());
        synthesizer.stopSpeaking();
        spokenMs.append(speaking.elapsed());
        QVERIFY(!synthesizer.isSpeaking());
        // The end is reported through the event loop, not from inside stopSpeaking.
        QCOMPARE(synthesizer.ends.size(), round);
        QTest::qWait(1500);
        QCOMPARE(synthesizer.ends.size(), round + 1);
    }
    QVERIFY2(recorder.stop(), qPrintable(recorder.errorString()));

    QCOMPARE(synthesizer.ends, QList<bool>(kRounds, false));
    QCOMPARE(synthesizer.signalled, QList<bool>(kRounds, false));
    QVERIFY(!synthesizer.wrongThread);
    QVERIFY2(recorder.peakAmplitude() > 3000, qPrintable(QString::number(recorder.peakAmplitude())));

    // The sound ends with each stop: one stretch of sound a round (the pauses inside a
    // sentence are shorter than the gap joined across), each no longer than the time it was
    // spoken, a little lag allowed. A pause of the machine at one stop may lengthen that
    // round's; a sound that goes on after the stop does so at every round.
    QString seen;
    const QList<qint64> overMs = SoundAfterStop::overMs(recorder, spokenMs, 600, seen);
    qInfo("%s", qPrintable(seen));
    QVERIFY2(overMs.size() == kRounds, qPrintable(seen));
    for (qsizetype round = 0; round < kRounds; ++round)
        QVERIFY2(overMs[round] + spokenMs[round] >= 300, qPrintable(seen));
    QVERIFY2(!RepeatedStall::repeats(overMs, SoundAfterStop::kBoundMs), qPrintable(seen));
    // The synthesis of the rest of the text is abandoned too.
    QVERIFY(EspeakEngine::instance().waitUntilIdle(1000));
}

void NSSpeechSynthesizerMBSTest::newUtteranceCutsOffThePrevious()
{
    // Another object's utterance cuts off the one playing...
    RecordingSynthesizer first;
    RecordingSynthesizer second(QStringLiteral("roa/fr"));
    QList<QString> order;
    connect(&first, &NSSpeechSynthesizerMBS::didFinishSpeaking, this,
            [&order](bool f) { order.append(QStringLiteral("first %1").arg(f)); });
    connect(&second, &NSSpeechSynthesizerMBS::didFinishSpeaking, this,
            [&order](bool f) { order.append(QStringLiteral("second %1").arg(f)); });
    QVERIFY(first.startSpeakingString(longText()));
    QTest::qWait(300);
    QVERIFY(second.startSpeakingString(QStringLiteral("Bonjour.")));
    QVERIFY(!first.isSpeaking());
    QVERIFY(second.isSpeaking());
    QTRY_COMPARE_WITH_TIMEOUT(second.ends.size(), 1, 15000);
    QTest::qWait(200);
    QCOMPARE(first.ends, QList<bool>{false});
    QCOMPARE(second.ends, QList<bool>{true});
    QCOMPARE(order, (QList<QString>{QStringLiteral("first 0"), QStringLiteral("second 1")}));

    // ...and so does the same object's next utterance, even before the first sound.
    RecordingSynthesizer same;
    QVERIFY(same.startSpeakingString(longText()));
    QVERIFY(same.startSpeakingString(longText()));
    QVERIFY(same.startSpeakingString(QStringLiteral("Hello.")));
    QTRY_COMPARE_WITH_TIMEOUT(same.ends.size(), 3, 15000);
    QTest::qWait(200);
    QCOMPARE(same.ends, (QList<bool>{false, false, true}));
    QCOMPARE(same.signalled, same.ends);
}

void NSSpeechSynthesizerMBSTest::stopIsHarmlessWhenSilentAndOnlyStopsOwnSpeech()
{
    RecordingSynthesizer speaker;
    RecordingSynthesizer other;
    other.stopSpeaking();
    QVERIFY(!other.isSpeaking());

    QVERIFY(speaker.startSpeakingString(longText()));
    other.stopSpeaking();
    QTest::qWait(300);
    QVERIFY(speaker.isSpeaking());
    QVERIFY(speaker.ends.isEmpty());

    speaker.stopSpeaking();
    speaker.stopSpeaking();
    QTRY_COMPARE_WITH_TIMEOUT(speaker.ends.size(), 1, 5000);
    speaker.stopSpeaking();
    QTest::qWait(300);
    QCOMPARE(speaker.ends, QList<bool>{false});
    QVERIFY(other.ends.isEmpty());
}

void NSSpeechSynthesizerMBSTest::deletedWhileSpeakingReportsNothing()
{
    CountingSynthesizer::events = 0;
    auto *doomed = new CountingSynthesizer;
    QVERIFY(doomed->startSpeakingString(longText()));
    QTest::qWait(200);
    delete doomed;
    QTest::qWait(300);
    QCOMPARE(CountingSynthesizer::events, 0);

    // Deleted with its "stopped" report still queued.
    auto *stopped = new CountingSynthesizer;
    QVERIFY(stopped->startSpeakingString(longText()));
    stopped->stopSpeaking();
    delete stopped;
    QTest::qWait(300);
    QCOMPARE(CountingSynthesizer::events, 0);

    // The engine is free for the next one.
    RecordingSynthesizer next;
    QVERIFY(next.startSpeakingString(QStringLiteral("Next.")));
    QTRY_COMPARE_WITH_TIMEOUT(next.ends, QList<bool>{true}, 15000);
}

void NSSpeechSynthesizerMBSTest::awkwardTextsDoNotCrash_data()
{
    QTest::addColumn<QString>("text");
    // Long texts are stopped after a while; the others are left to end by themselves.
    QTest::addColumn<bool>("stopEarly");

    QRandomGenerator random(1234);
    QByteArray junk(64 * 1024, Qt::Uninitialized);
    for (char &c : junk)
        c = char(random.bounded(256));

    QString nuls = QStringLiteral("Before the nul");
    nuls += QChar(0);
    nuls += QStringLiteral("after the nul");
    nuls += QChar(0);

    QString tenMegabytes;
    tenMegabytes.reserve(10 * 1024 * 1024);
    while (tenMegabytes.size() < 10 * 1024 * 1024)
        tenMegabytes += QStringLiteral("Ten megabytes of text, read as fast as possible. ");

    QString surrogates = QStringLiteral("lone ");
    surrogates += QChar(0xD800);
    surrogates += QStringLiteral(" surrogate ");
    surrogates += QChar(0xDC00);

    QTest::newRow("empty") << QString() << false;
    QTest::newRow("nul characters") << nuls << false;
    QTest::newRow("replacement characters")
        << QString::fromUtf8(QByteArray("bad \xff\xfe utf-8 \xc3\x28 here")) << false;
    QTest::newRow("lone surrogates") << surrogates << false;
    QTest::newRow("embedded command characters")
        << QStringLiteral("\x01" "99S fast \x01" "200A loud \x01" "0P") << false;
    QTest::newRow("punctuation only") << QStringLiteral(" ... ,;: !? ") << false;
    QTest::newRow("markup") << QStringLiteral("<speak><voice name='x'>&amp; [[h@l'oU]]</speak>")
                            << false;
    QTest::newRow("binary junk, latin-1") << QString::fromLatin1(junk) << true;
    QTest::newRow("binary junk, utf-8") << QString::fromUtf8(junk) << true;
    QTest::newRow("one endless word") << QString(200000, QLatin1Char('a')) << true;
    QString emoji;
    for (int i = 0; i < 20000; ++i)
        emoji += QString::fromUtf8("\xF0\x9F\x98\x80"); // a surrogate pair
    QTest::newRow("endless surrogate pairs") << emoji << true;
    // Long texts reach the engine in pieces: the end of the last one is the end.
    QTest::newRow("words far apart")
        << QStringLiteral("First.") + QString(40000, QLatin1Char(' ')) + QStringLiteral("Last.")
        << false;
    QTest::newRow("10 MB") << tenMegabytes << true;
}

void NSSpeechSynthesizerMBSTest::awkwardTextsDoNotCrash()
{
    QFETCH(QString, text);
    QFETCH(bool, stopEarly);

    RecordingSynthesizer synthesizer;
    QVERIFY(synthesizer.startSpeakingString(text));
    if (stopEarly) {
        QTest::qWait(400);
        QVERIFY(synthesizer.isSpeaking());
        synthesizer.stopSpeaking();
    }
    QTRY_COMPARE_WITH_TIMEOUT(synthesizer.ends.size(), 1, 20000);
    QTest::qWait(100);
    QCOMPARE(synthesizer.ends, QList<bool>{!stopEarly});
    QCOMPARE(synthesizer.signalled, synthesizer.ends);
    QVERIFY(EspeakEngine::instance().waitUntilIdle(2000));
}

// The two refusals below need a process of their own (no sound server; the engine started
// on an empty data folder), so they run this program again as a child.
namespace {
struct ChildResult {
    bool finished = false;
    int exitCode = -1;
    QString output;
    qint64 elapsedMs = 0;
};

ChildResult runChild(const QStringList &arguments, const QProcessEnvironment &environment)
{
    ChildResult result;
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    result.finished = child.waitForFinished(30000);
    result.elapsedMs = clock.elapsed();
    if (!result.finished)
        child.kill();
    child.waitForFinished(1000);
    result.exitCode = child.exitCode();
    result.output = QString::fromLocal8Bit(child.readAll());
    return result;
}
} // namespace

// A synthesis whose output never reads (so espeak-ng's thread waits in the callback for
// room) stops moving: it is cut off, and the utterance after it is synthesized.
void NSSpeechSynthesizerMBSTest::stalledSynthesisHoldsUpNeitherTheNextNorTheEnd()
{
    EspeakEngine &engine = EspeakEngine::instance();
    auto stalled = std::make_shared<SpeechAudioStream>(4096);
    engine.synthesize(QString(QStringLiteral("Nobody takes these samples. ")).repeated(200), QString(), stalled);
    auto next = std::make_shared<SpeechAudioStream>(1 << 20);
    engine.synthesize(QStringLiteral("Hello"), QString(), next);
    const auto hasSamples = [&next] {
        char sample[2];
        return next->peek(sample, 2) == 2;
    };
    QTRY_VERIFY_WITH_TIMEOUT(hasSamples(), 30000);
    QVERIFY(stalled->isAborted());
    QVERIFY(engine.waitUntilIdle(30000));
    QVERIFY(next->isDrained() == false && hasSamples());
}

void NSSpeechSynthesizerMBSTest::refusesAtOnceWithoutSoundServer()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/pulse/native"));
    const ChildResult child = runChild({QStringLiteral("--child"), QStringLiteral("no-sound-server")},
                                       environment);
    QVERIFY2(child.finished, qPrintable(child.output));
    QVERIFY2(child.output.contains(QLatin1String("started=0")), qPrintable(child.output));
    QVERIFY2(child.output.contains(QLatin1String("ends=0")), qPrintable(child.output));
    QVERIFY2(child.output.contains(QLatin1String("empty=1")), qPrintable(child.output));
    QCOMPARE(child.exitCode, 0);
}

void NSSpeechSynthesizerMBSTest::listsNoVoiceFromEmptyDataFolder()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    const ChildResult child = runChild(
        {QStringLiteral("--child"), QStringLiteral("no-voices"), empty.path()},
        QProcessEnvironment::systemEnvironment());
    QVERIFY2(child.finished, qPrintable(child.output));
    QVERIFY2(child.output.contains(QLatin1String("count=0 voice0= attributes=0 default= "
                                                 "setVoice=0 started=0 ends=0")),
             qPrintable(child.output));
    QCOMPARE(child.exitCode, 0);
}

// The application's end, in a child: the engine's worker stops with the application object,
// and takes no time doing so (the process then ends at once). A worker still in espeak-ng's
// start-up, which waits up to half a minute for a sound server that accepts and never
// answers, holds up neither.
namespace {
// Longer than the wait for a worker that does not stop, and than any pause of the machine.
constexpr qint64 kEndBoundMs = 1000;
}

void NSSpeechSynthesizerMBSTest::theEngineEndsWithTheApplication_data()
{
    QTest::addColumn<QString>("state"); // the worker's, as the application ends
    QTest::addColumn<bool>("silentServer");
    QTest::addColumn<bool>("workerLeft");
    QTest::newRow("idle") << QStringLiteral("idle") << false << false;
    QTest::newRow("in the middle of a synthesis") << QStringLiteral("synthesizing") << false << false;
    QTest::newRow("in espeak-ng's start-up, the sound server silent") << QStringLiteral("starting") << true
                                                                       << true;
}

void NSSpeechSynthesizerMBSTest::theEngineEndsWithTheApplication()
{
    QFETCH(QString, state);
    QFETCH(bool, silentServer);
    QFETCH(bool, workerLeft);
    SilentLocalServer silent;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (silentServer) {
        QVERIFY(silent.start());
        environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + silent.fullServerName());
    }
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QStringLiteral("end"), state});
    QVERIFY(child.waitForStarted());
    QByteArray output;
    const QDeadlineTimer bound(60000);
    while (!output.contains('\n') && !bound.hasExpired()
           && (child.state() == QProcess::Running || child.bytesAvailable() > 0)) {
        child.waitForReadyRead(100);
        output += child.readAllStandardOutput();
    }
    QElapsedTimer sinceTheEnd;
    sinceTheEnd.start();
    const bool ended = child.waitForFinished(30000);
    const qint64 goneMs = sinceTheEnd.elapsed();
    if (!ended)
        child.kill();
    child.waitForFinished(1000);
    output += child.readAllStandardOutput();
    const QByteArray errors = child.readAllStandardError();
    QVERIFY2(ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output + errors);
    // "application-end-ms N worker W"
    const QList<QByteArray> words = output.trimmed().split(' ');
    QVERIFY2(words.size() == 4 && words.at(0) == "application-end-ms", output + errors);
    const qint64 endMs = words.at(1).toLongLong();
    qInfo("the application object's end: %lld ms; the process gone %lld ms later; the worker %s", endMs,
          goneMs, words.at(3) == "1" ? "left running" : "stopped");
    QVERIFY2(words.at(3) == (workerLeft ? "1" : "0"), output + errors);
    QVERIFY2(endMs < kEndBoundMs, output + errors);
    QVERIFY2(goneMs < kEndBoundMs, qPrintable(QStringLiteral("the process ended %1 ms after the application object").arg(goneMs)));
}

// Whether the engine's worker thread is still there. A thread waited for has ended its work,
// not yet always the thread itself: it is given a moment to go.
static bool workerThreadLasts()
{
    const auto runs = [] {
        const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &task : tasks) {
            QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(task));
            if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "SpeechSynthesis")
                return true;
        }
        return false;
    };
    const QDeadlineTimer moment(2000);
    while (runs()) {
        if (moment.hasExpired())
            return true;
        QThread::msleep(10);
    }
    return false;
}

// The child's side of the case above: the engine in the state asked for as the application
// object ends; prints how long that took and whether the worker is still there.
static int endChildMain(int argc, char **argv)
{
    const QByteArray state = argv[3];
    QElapsedTimer clock;
    {
        QApplication app(argc, argv);
        EspeakEngine &engine = EspeakEngine::instance();
        if (state == "idle") {
            if (!engine.loadVoice(engine.defaultVoiceIdentifier(), 30000))
                return 1;
        } else if (state == "synthesizing") {
            // Nobody reads the samples: espeak-ng's thread waits in the callback for room.
            auto unread = std::make_shared<SpeechAudioStream>(4096);
            engine.synthesize(longText(), QString(), unread);
            char sample[2];
            if (!QTest::qWaitFor([&unread, &sample] { return unread->peek(sample, 2) == 2; }, 30000))
                return 1;
        } else if (state == "starting") {
            // The worker meanwhile waits in espeak-ng's start-up for the silent server.
            QTest::qWait(300);
        } else {
            return 1;
        }
        clock.start();
    }
    const qint64 endMs = clock.elapsed();
    QTextStream(stdout) << "application-end-ms " << endMs << " worker " << (workerThreadLasts() ? 1 : 0) << Qt::endl;
    return 0;
}

// The child's side of the two refusals: prints what it observed on one line.
static int childMain(int argc, char **argv)
{
    const QString scenario = QString::fromLocal8Bit(argv[2]);
    if (scenario == QLatin1String("end") && argc > 3)
        return endChildMain(argc, argv);
    if (scenario == QLatin1String("no-voices") && argc > 3)
        NSSpeechSynthesizerMBS::setDataPathForTesting(QString::fromLocal8Bit(argv[3]));
    QApplication app(argc, argv);
    QTextStream out(stdout);

    RecordingSynthesizer synthesizer;
    QString line;
    if (scenario == QLatin1String("no-voices")) {
        line = QStringLiteral("count=%1 voice0=%2 attributes=%3 default=%4 setVoice=%5 ")
                   .arg(NSSpeechSynthesizerMBS::availableVoicesCount())
                   .arg(NSSpeechSynthesizerMBS::availableVoice(0))
                   .arg(NSSpeechSynthesizerMBS::attributesForVoice(QStringLiteral("gmw/en")) ? 1 : 0)
                   .arg(NSSpeechSynthesizerMBS::defaultVoice())
                   .arg(synthesizer.setVoice(QStringLiteral("gmw/en")) ? 1 : 0);
    }
    const bool started = synthesizer.startSpeakingString(kShortText);
    line += QStringLiteral("started=%1 ").arg(started ? 1 : 0);
    QTest::qWait(500);
    line += QStringLiteral("ends=%1").arg(synthesizer.ends.size());
    if (scenario == QLatin1String("no-sound-server")) {
        // Saying nothing needs no sound server.
        RecordingSynthesizer quiet;
        quiet.startSpeakingString(QString());
        QTest::qWait(100);
        line += QStringLiteral(" empty=%1").arg(quiet.ends == QList<bool>{true} ? 1 : 0);
    }
    out << line << Qt::endl;
    return 0;
}

int main(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--child") == 0)
        return ProcessEnd::endProcess(childMain(argc, argv));
    QApplication app(argc, argv);
    NSSpeechSynthesizerMBSTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "NSSpeechSynthesizerMBSTest.moc"
