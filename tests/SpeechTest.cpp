// The scripted reading: cutting a script into segments, the pause of a segment in ticks,
// and a reading heard on the test sound server with its pauses kept, stopped by Stop, and
// never started by the application itself.
#include "app/App.h"
#include "app/DivivMabo.h"
#include "app/MW.h"
#include "app/MyNSSpeechSynthesizerMBS.h"
#include "app/Speech.h"
#include "app/StartUp.h"
#include "platform/speech/NSSpeechSynthesizerMBS.h"
#include "platform/widgets/Canvas.h"
#include "support/AppTestMain.h"
#include "support/MessageBoxRecorder.h"
#include "support/MonitorRecorder.h"
#include "support/RepeatedStall.h"
#include "support/SoundAfterStop.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Every call of FindDelay over a script, as "text|pause|position after", until it says no.
QStringList segments(const QString &script, qint32 start)
{
    MW()->TB()->setPlainText(script);
    QStringList out;
    double pause = -1;
    QString text;
    for (int guard = 0; guard < 20 && DivivMabo::FindDelay(start, pause, text); ++guard)
        out.append(QStringLiteral("%1|%2|%3").arg(text).arg(pause).arg(start));
    return out;
}
} // namespace

class SpeechTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;

    static Velantoris::Speech *reading() { return MW()->MySpeech; }

private Q_SLOTS:
    void initTestCase()
    {
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
    }

    void init()
    {
        MW()->MacSpeech->stopSpeaking();
        QTRY_VERIFY(!MW()->MacSpeech->isSpeaking());
        MW()->Abort = false;
    }

    void theStartUpMakesOneAndNeverStartsIt()
    {
        QVERIFY(reading());
        QCOMPARE(reading()->parent(), MW());
        QVERIFY(!reading()->isRunning());
        QCOMPARE(reading()->Start, 0);
        QVERIFY(reading()->StrInit.isEmpty());
    }

    void findDelay_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("start");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("two segments") << "Bonjour$2$Au revoir$3$" << 1
                                      << QStringList{"Bonjour|2|11", "Au revoir|3|23"};
        QTest::newRow("from position 0") << "Bonjour$2$Au revoir$3$" << 0
                                         << QStringList{"Bonjour|2|11", "Au revoir|3|23"};
        QTest::newRow("from the second segment") << "Bonjour$2$Au revoir$3$" << 11
                                                 << QStringList{"Au revoir|3|23"};
        QTest::newRow("last text without $") << "Un$1$Fin" << 1 << QStringList{"Un|1|6", "Fin|0|9"};
        QTest::newRow("last text of one character") << "Un$1$X" << 1 << QStringList{"Un|1|6", "X|0|7"};
        QTest::newRow("pause without its closing $") << "Hello$2" << 1 << QStringList{"Hello|0|8"};
        QTest::newRow("text ending in $") << "Hello$" << 1 << QStringList{"Hello|0|7"};
        QTest::newRow("empty first text") << "$5$Hello$1$" << 1 << QStringList{"|5|4", "Hello|1|12"};
        QTest::newRow("pause not a number") << "Hello$x$Bye" << 1 << QStringList{"Hello|0|9", "Bye|0|12"};
        QTest::newRow("decimal pause") << "A$0.5$B$1,5$" << 1 << QStringList{"A|0.5|7", "B|1.5|13"};
        QTest::newRow("huge pause") << "A$1e12$B" << 1 << QStringList{"A|1e+12|8", "B|0|9"};
        QTest::newRow("no $") << "Just text" << 1 << QStringList{"Just text|0|10"};
        QTest::newRow("lines") << "One\nTwo$1$" << 1 << QStringList{"One\nTwo|1|11"};
        QTest::newRow("empty script") << "" << 1 << QStringList{};
        QTest::newRow("position past the end") << "Bonjour$2$" << 11 << QStringList{};
    }
    void findDelay()
    {
        QFETCH(QString, script);
        QFETCH(int, start);
        QFETCH(QStringList, calls);
        QCOMPARE(segments(script, start), calls);
    }

    void findDelaySelectsWhatItRead()
    {
        MW()->TB()->setPlainText(QStringLiteral("Bonjour$2$Au revoir$3$"));
        qint32 start = 1;
        double pause = 0;
        QString text;
        QVERIFY(DivivMabo::FindDelay(start, pause, text));
        QCOMPARE(MW()->TB()->textCursor().selectedText(), QStringLiteral("2"));
    }

    void pauseTicks_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("ticks");
        QTest::newRow("2 s") << 2.0 << 120;
        QTest::newRow("3 s") << 3.0 << 180;
        QTest::newRow("half a second") << 0.5 << 30;
        QTest::newRow("zero") << 0.0 << 0;
        QTest::newRow("negative") << -1.0 << 0;
        QTest::newRow("largest that fits") << 2147483640.0 / 60 << 2147483640;
        QTest::newRow("just too long") << 2147483700.0 / 60 << 0;
        QTest::newRow("huge") << 1e12 << 0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0;
    }
    void pauseTicks()
    {
        QFETCH(double, seconds);
        QFETCH(int, ticks);
        QCOMPARE(Velantoris::Speech::PauseTicks(seconds), ticks);
    }

    void anEmptyScriptEndsAtOnce()
    {
        MW()->TB()->setPlainText(QStringLiteral("left alone"));
        Velantoris::Speech speech;
        QSignalSpy ended(&speech, &Velantoris::Speech::finished);
        speech.Run();
        QCOMPARE(ended.size(), 1);
        QVERIFY(!speech.isRunning());
        QCOMPARE(MW()->TB()->toPlainText(), QStringLiteral("left alone"));
        QVERIFY(!MW()->IsSpeaking());
    }

    void eachSegmentIsHeardWithItsPause()
    {
        // The same word again and again, with three pauses, each pause three times.
        const qint64 pauses[] = {300, 1300, 800};
        constexpr int kTimes = 3;
        QString script = QStringLiteral("Hello");
        for (int i = 0; i < kTimes; ++i)
            for (qint64 pause : pauses)
                script += QStringLiteral("$%1$Hello").arg(pause / 1000.0);
        constexpr int kWords = 3 * kTimes + 1;
        Velantoris::Speech speech;
        speech.StrInit = script;
        QSignalSpy ended(&speech, &Velantoris::Speech::finished);
        QSignalSpy spoken(MW()->MacSpeech, &NSSpeechSynthesizerMBS::didFinishSpeaking);

        MonitorRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorString()));
        speech.Run();
        QVERIFY(speech.isRunning());
        QTRY_COMPARE(MW()->Infos()->text(), DivivMabo::StrLectureOn);
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 60000);
        QTest::qWait(300);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorString()));

        QCOMPARE(spoken.size(), kWords);
        QCOMPARE(speech.Start, qint32(speech.StrInit.size()) + 1);
        const auto runs = recorder.soundRuns(200);
        QString seen;
        for (const auto &r : runs)
            seen += QStringLiteral("[%1, %2) ").arg(r.first).arg(r.second);
        QVERIFY2(runs.size() == kWords, qPrintable(seen));
        for (const auto &r : runs)
            QVERIFY2(r.second - r.first >= 150, qPrintable(seen));
        // Each silence between two words is the pause. A pause of the machine (of this
        // process, or of the sound server) only ever lengthens a silence, and only the one it
        // falls in, and a long silence meets more of them: no silence is shorter than its
        // pause by more than a tenth of a second, and the shortest of the three, the one the
        // machine disturbed least, is no longer than that either.
        for (int p = 0; p < 3; ++p) {
            QList<qint64> silences;
            for (int i = p; i < kWords - 1; i += 3) {
                silences.append(runs[i + 1].first - runs[i].second);
                QVERIFY2(silences.last() >= pauses[p] - 100, qPrintable(seen));
            }
            qInfo("a pause of %lld ms heard as silences of %s ms", pauses[p], qPrintable(RepeatedStall::list(silences)));
            const qint64 shortest = *std::min_element(silences.cbegin(), silences.cend());
            QVERIFY2(shortest <= pauses[p] + 100, qPrintable(seen));
        }
    }

    void stopEndsTheReadingAfterThatSegmentsPause()
    {
        // Stopped three times, with a silence in between: what is heard of each reading is
        // measured against the time from its start to its Stop.
        constexpr int kRounds = 3;
        MW()->TA()->setPlainText(QStringLiteral("Something to read"));
        QVERIFY(MW()->CnvsStop()->isVisible());
        QSignalSpy spoken(MW()->MacSpeech, &NSSpeechSynthesizerMBS::didFinishSpeaking);
        MonitorRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorString()));
        QList<qint64> spokenMs;
        for (int round = 0; round < kRounds; ++round) {
            Velantoris::Speech speech;
            speech.StrInit = QStringLiteral("This first segment is a long sentence, long enough to be stopped in its middle."
                                            "$0.5$Second segment$0$Third segment");
            QSignalSpy ended(&speech, &Velantoris::Speech::finished);
            QElapsedTimer speaking;
            speaking.start();
            speech.Run();
            QTRY_VERIFY(MW()->IsSpeaking());
            QTest::qWait(500);
            QElapsedTimer sinceStop;
            sinceStop.start();
            QTest::mouseClick(MW()->CnvsStop(), Qt::LeftButton);
            spokenMs.append(speaking.elapsed());
            QVERIFY(MW()->Abort);
            QTRY_COMPARE(MW()->Infos()->text(), QStringLiteral("Lecture interrompue."));
            QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 20000);
            // The segment's pause is still waited out.
            QVERIFY2(sinceStop.elapsed() >= 480, qPrintable(QString::number(sinceStop.elapsed())));
            QCOMPARE(spoken.size(), round + 1);
            QCOMPARE(spoken.last().first().toBool(), false);
            QVERIFY(!MW()->IsSpeaking());
            MW()->Abort = false;
            QTest::qWait(1000);
        }
        QTest::qWait(500);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorString()));

        // Speech was heard, and nothing after each Stop, a little lag allowed: the rest of the
        // sentence would take seconds. A pause of the machine may lengthen one round's, a
        // sound let through by the Stop comes back at every round; nothing comes later.
        QVERIFY(recorder.peakAmplitude() > 3000);
        QString seen;
        const QList<qint64> over = SoundAfterStop::overMs(recorder, spokenMs, 600, seen);
        qInfo("%s", qPrintable(seen));
        QVERIFY2(over.size() == kRounds, qPrintable(seen));
        QVERIFY2(!RepeatedStall::repeats(over, SoundAfterStop::kBoundMs), qPrintable(seen));
        QVERIFY2(recorder.trailingSilenceMs() >= 1000, qPrintable(QString::number(recorder.trailingSilenceMs())));
        QCOMPARE(spoken.size(), kRounds);
    }

    void pausesThatDoNotCountPassWithoutWaiting_data()
    {
        QTest::addColumn<QString>("pause");
        QTest::newRow("huge") << "1e12";
        QTest::newRow("beyond Int32 ticks") << "40000000";
        QTest::newRow("beyond a Double") << "1e400";
        QTest::newRow("negative") << "-5";
        QTest::newRow("not a number") << "soon";
    }
    void pausesThatDoNotCountPassWithoutWaiting()
    {
        QFETCH(QString, pause);
        Velantoris::Speech speech;
        speech.StrInit = QStringLiteral("One$") + pause + QStringLiteral("$Two$") + pause + QStringLiteral("$");
        QSignalSpy ended(&speech, &Velantoris::Speech::finished);
        QSignalSpy spoken(MW()->MacSpeech, &NSSpeechSynthesizerMBS::didFinishSpeaking);
        speech.Run();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 30000);
        QCOMPARE(spoken.size(), 2);
    }
};

VELANTORIS_APP_TEST_MAIN(SpeechTest)
#include "SpeechTest.moc"
