// The sound card may sleep while the application idles: on a sound server that suspends
// idle outputs (module-suspend-on-idle), the output goes to sleep with the application
// started and its click made ready, and again after a click and a Read; the first click and
// the first Read after such a sleep are heard on the output's monitor. The recording lets the
// output sleep, so that it is still asleep when the click or the Read is asked for. The
// server is the test's own.
#include "app/App.h"
#include "app/BundleResources.h"
#include "app/MW.h"
#include "app/MyNSSpeechSynthesizerMBS.h"
#include "app/StartUp.h"
#include "platform/sound/Sound.h"
#include "platform/system/ProcessEnd.h"
#include "platform/widgets/Canvas.h"
#include "support/MessageBoxRecorder.h"
#include "support/MonitorRecorder.h"
#include "support/Pactl.h"
#include "support/PrivateSoundServer.h"

#include <QPlainTextEdit>
#include <QtTest>

namespace {
// Generous: the server suspends an output after a second of idleness, and a busy machine
// may take its time.
constexpr int kSleepBoundMs = 30000;

// The playback streams on the server (the application's click among them once it is ready).
int playbackStreams()
{
    return int(pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")})
                   .split(u'\n', Qt::SkipEmptyParts)
                   .size());
}
} // namespace

class IdleOutputTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;
    MonitorRecorder recorder;

private Q_SLOTS:
    void initTestCase()
    {
        bool loaded = false;
        pactl({QStringLiteral("load-module"), QStringLiteral("module-suspend-on-idle"), QStringLiteral("timeout=1")}, &loaded);
        QVERIFY2(loaded, "module-suspend-on-idle could not be loaded");
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
        // Once the main window is painted, the click's stream is opened ahead of its first play.
        QTRY_VERIFY_WITH_TIMEOUT(playbackStreams() == 1, kSleepBoundMs);
    }

    void outputSleepsWhileTheApplicationIdles()
    {
        QTRY_COMPARE_WITH_TIMEOUT(outputState(), QStringLiteral("SUSPENDED"), kSleepBoundMs);
        // Asleep with the click ready, not for want of it.
        QCOMPARE(playbackStreams(), 1);
    }

    void firstClickIsHeard()
    {
        Sound *sound = click();
        QVERIFY(sound);
        // The new recording stream wakes the output for a moment; it sleeps again with the
        // recording on, and is seen asleep just before the sound is asked for.
        QVERIFY2(recorder.startLettingOutputSleep(), qPrintable(recorder.errorString()));
        QTRY_COMPARE_WITH_TIMEOUT(outputState(), QStringLiteral("SUSPENDED"), kSleepBoundMs);
        QSignalSpy playing(sound, &Sound::playing);
        sound->SetVolume(50);
        sound->Play();
        QVERIFY(playing.wait(kSleepBoundMs));
        // Asleep again with the recording still on: it keeps nothing awake.
        QTRY_COMPARE_WITH_TIMEOUT(outputState(), QStringLiteral("SUSPENDED"), kSleepBoundMs);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorString()));
        qInfo("click: peak %d, %lld ms loud", recorder.peakAmplitude(), recorder.nonSilentMs());
        QVERIFY(recorder.peakAmplitude() > 3000);
        QVERIFY(recorder.nonSilentMs() >= 10);
    }

    void firstReadIsHeard()
    {
        MW()->TA()->setPlainText(QStringLiteral("Hello, this is the first reading."));
        App()->SomeThingHasChanged = false;
        // The new recording stream wakes the output for a moment; it sleeps again with the
        // recording on, and is seen asleep just before the sound is asked for.
        QVERIFY2(recorder.startLettingOutputSleep(), qPrintable(recorder.errorString()));
        QTRY_COMPARE_WITH_TIMEOUT(outputState(), QStringLiteral("SUSPENDED"), kSleepBoundMs);
        QSignalSpy finished(MW()->MacSpeech, &NSSpeechSynthesizerMBS::didFinishSpeaking);
        QTest::mouseClick(MW()->CnvsLire(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kSleepBoundMs);
        QCOMPARE(finished.first().first().toBool(), true);
        // Idle again, the output sleeps again with the recording still on, the click still ready.
        QTRY_COMPARE_WITH_TIMEOUT(outputState(), QStringLiteral("SUSPENDED"), kSleepBoundMs);
        QCOMPARE(playbackStreams(), 1);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorString()));
        QCOMPARE(boxes.boxTexts(), QStringList());
        qInfo("Read: peak %d, %lld ms loud", recorder.peakAmplitude(), recorder.nonSilentMs());
        QVERIFY(recorder.peakAmplitude() > 3000);
        QVERIFY(recorder.nonSilentMs() >= 500);
    }
};

int main(int argc, char **argv)
{
    // Ends as the application does, once everything made here is gone.
    return ProcessEnd::endProcess([&] {
        PrivateSoundServer server;
        if (!server.start()) {
            std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
            return 1;
        }
        server.use();
        Velantoris::App app(argc, argv);
        IdleOutputTest test;
        QTEST_SET_MAIN_SOURCE_PATH
        return QTest::qExec(&test, argc, argv);
    }());
}

#include "IdleOutputTest.moc"
