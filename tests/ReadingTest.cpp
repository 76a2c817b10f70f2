// Reading aloud as the user does it: Read speaks the selection or the whole text, Stop
// interrupts it, the status line follows, and what reaches the sound server is speech.
#include "app/App.h"
#include "app/MW.h"
#include "app/MyNSSpeechSynthesizerMBS.h"
#include "app/StartUp.h"
#include "localisation/DivivBasic.h"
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
#include <QRandomGenerator>
#include <QTextCursor>

class ReadingTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;

    static void clickRead() { QTest::mouseClick(MW()->CnvsLire(), Qt::LeftButton); }
    static void clickStop() { QTest::mouseClick(MW()->CnvsStop(), Qt::LeftButton); }
    static QString status() { return MW()->Infos()->text(); }

private Q_SLOTS:
    void initTestCase()
    {
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
    }

    void init()
    {
        // Nothing of one case may still be speaking in the next.
        MW()->MacSpeech->stopSpeaking();
        QTRY_VERIFY(!MW()->MacSpeech->isSpeaking());
        boxes.clear();
    }

    void readingTheWholeTextIsHeard_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("playing");
        QTest::newRow("English") << 0 << "Now Playing.";
        QTest::newRow("French") << 1 << "Lecture en cours.";
        QTest::newRow("German") << 2 << "Läuft gerade.";
    }
    void readingTheWholeTextIsHeard()
    {
        QFETCH(int, language);
        QFETCH(QString, playing);
        DivivBasic::Langage = language;
        DivivBasic::SetLangage();
        MW()->TA()->setPlainText(QStringLiteral("The quick brown fox jumps over the lazy dog."));
        QSignalSpy finished(MW()->MacSpeech, &NSSpeechSynthesizerMBS::didFinishSpeaking);

        MonitorRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorString()));
        clickRead();
        QCOMPARE(status(), playing);
        QVERIFY(!MW()->Abort);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(status(), QStringLiteral("Lecture terminée."));
        QTest::qWait(300);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorString()));
        QVERIFY2(recorder.peakAmplitude() > 3000, qPrintable(QString::number(recorder.peakAmplitude())));
        QVERIFY2(recorder.nonSilentMs() >= 800, qPrintable(QString::number(recorder.nonSilentMs())));
    }

    void readingTheSelectionOnly()
    {
        DivivBasic::Langage = 0;
        DivivBasic::SetLangage();
        // A long text whose first word alone is selected: only that word may be heard.
        MW()->TA()->setPlainText(QStringLiteral("Hello ") + QString(QStringLiteral("and more words ")).repeated(60));
        QTextCursor c(MW()->TA()->document());
        c.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        MW()->TA()->setTextCursor(c);
        QSignalSpy finished(MW()->MacSpeech, &NSSpeechSynthesizerMBS::didFinishSpeaking);
        MonitorRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorString()));
        clickRead();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.first().first().toBool(), true);
        QTest::qWait(300);
        QVERIFY(recorder.stop());
        QVERIFY(recorder.peakAmplitude() > 3000);
        // One word is well under two seconds; the whole text would be a minute.
        qInfo("the selected word sounded for %lld ms", recorder.soundSpanMs());
        QVERIFY2(recorder.soundSpanMs() < 2000, qPrintable(QString::number(recorder.soundSpanMs())));
    }

    void stopInterruptsAndTheSoundEnds()
    {
        // Read and stopped three times, with a silence in between: what is heard of each
        // reading is measured against the time from its Read to its Stop.
        constexpr int kRounds = 3;
        MW()->TA()->setPlainText(QString(QStringLiteral("This sentence is read again and again. ")).repeated(200));
        QSignalSpy finished(MW()->MacSpeech, &NSSpeechSynthesizerMBS::didFinishSpeaking);
        MonitorRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorString()));
        QList<qint64> spokenMs;
        for (int round = 0; round < kRounds; ++round) {
            QElapsedTimer speaking;
            speaking.start();
            clickRead();
            QTest::qWait(1200);
            QVERIFY(MW()->MacSpeech->isSpeaking());
            clickStop();
            spokenMs.append(speaking.elapsed());
            QVERIFY(MW()->Abort);
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), round + 1, 5000);
            QCOMPARE(finished.last().first().toBool(), false);
            QCOMPARE(status(), QStringLiteral("Lecture interrompue."));
            QTest::qWait(1500);
        }
        QTest::qWait(500);
        QVERIFY(recorder.stop());
        QVERIFY(recorder.peakAmplitude() > 3000);
        // The speech stopped with each click: what follows it is silence (the rest of the
        // text would take a minute), a little lag allowed; a pause of the machine may
        // lengthen one round's, a sound let through by the Stop comes back at every round.
        QString seen;
        const QList<qint64> over = SoundAfterStop::overMs(recorder, spokenMs, 600, seen);
        qInfo("%s", qPrintable(seen));
        QVERIFY2(over.size() == kRounds, qPrintable(seen));
        QVERIFY2(!RepeatedStall::repeats(over, SoundAfterStop::kBoundMs), qPrintable(seen));
        QVERIFY2(recorder.trailingSilenceMs() >= 1000, qPrintable(QString::number(recorder.trailingSilenceMs())));
        QCOMPARE(finished.size(), kRounds);
    }

    void stopWhileSilentOnlyClicksAndSetsAbort()
    {
        MW()->Abort = false;
        MW()->TA()->setPlainText(QStringLiteral("x"));
        const QString before = status();
        clickStop();
        QVERIFY(MW()->Abort);
        QTest::qWait(200);
        QCOMPARE(status(), before);
    }

    void readingAgainCutsTheFirstReadingOff()
    {
        MW()->TA()->setPlainText(QString(QStringLiteral("A long reading to be cut off. ")).repeated(50));
        QSignalSpy finished(MW()->MacSpeech, &NSSpeechSynthesizerMBS::didFinishSpeaking);
        clickRead();
        QTest::qWait(300);
        MW()->TA()->setPlainText(QStringLiteral("Short."));
        clickRead();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 20000);
        QCOMPARE(finished.at(0).first().toBool(), false);
        QCOMPARE(finished.at(1).first().toBool(), true);
        QCOMPARE(status(), QStringLiteral("Lecture terminée."));
    }

    void badInputIsReadWithoutACrash_data()
    {
        QTest::addColumn<QString>("text");
        QByteArray binary(4096, Qt::Uninitialized);
        QRandomGenerator gen(7);
        for (char &b : binary)
            b = char(gen.bounded(256));
        QTest::newRow("binary bytes") << QString::fromLatin1(binary);
        QTest::newRow("invalid UTF-8") << QString::fromUtf8(QByteArray("abc \xff\xfe\xc3 def \xe2\x82 ghi"));
        QTest::newRow("NUL characters") << QString::fromUtf8(QByteArray("before\0after", 12));
        QTest::newRow("10 MB") << QString(QStringLiteral("Ten megabytes of words to read. ")).repeated(10 * 1024 * 1024 / 32);
    }
    void badInputIsReadWithoutACrash()
    {
        QFETCH(QString, text);
        MW()->TA()->setPlainText(text);
        QSignalSpy finished(MW()->MacSpeech, &NSSpeechSynthesizerMBS::didFinishSpeaking);
        clickRead();
        QVERIFY(boxes.boxes.isEmpty());
        QTest::qWait(500);
        clickStop();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QVERIFY(MW()->isVisible());
    }
};

VELANTORIS_APP_TEST_MAIN(ReadingTest)
#include "ReadingTest.moc"
