// Speech and a sound server that comes and goes: the application started before the
// server speaks at the first Read after the server answers, a server stopped and started
// again is heard at the first Read after, and a server lost in the middle of a reading ends
// it as interrupted. The server is the test's own, so stopping it disturbs no other test.
#include "app/App.h"
#include "app/MW.h"
#include "app/MyNSSpeechSynthesizerMBS.h"
#include "app/StartUp.h"
#include "platform/speech/NSSpeechSynthesizerMBS.h"
#include "platform/system/ProcessEnd.h"
#include "platform/widgets/Canvas.h"
#include "support/MessageBoxRecorder.h"
#include "support/MonitorRecorder.h"
#include "support/PrivateSoundServer.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QtTest>

class SoundServerRestartTest : public QObject {
    Q_OBJECT

public:
    explicit SoundServerRestartTest(PrivateSoundServer &server)
        : m_server(server)
    {
    }

private:
    PrivateSoundServer &m_server;
    MessageBoxRecorder boxes;

    static void clickRead() { QTest::mouseClick(MW()->CnvsLire(), Qt::LeftButton); }
    static QString status() { return MW()->Infos()->text(); }

    // Reads a short text and checks that it is spoken to its end and heard.
    void readIsHeard()
    {
        MW()->TA()->setPlainText(QStringLiteral("The sound server is back."));
        QSignalSpy finished(MW()->MacSpeech, &NSSpeechSynthesizerMBS::didFinishSpeaking);
        MonitorRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorString()));
        boxes.clear();
        clickRead();
        QCOMPARE(boxes.boxTexts(), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.first().first().toBool(), true);
        QTest::qWait(300);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorString()));
        QVERIFY2(recorder.peakAmplitude() > 3000, qPrintable(QString::number(recorder.peakAmplitude())));
        QVERIFY2(recorder.nonSilentMs() >= 300, qPrintable(QString::number(recorder.nonSilentMs())));
    }

    void readFails()
    {
        MW()->TA()->setPlainText(QStringLiteral("Nobody hears this."));
        boxes.clear();
        clickRead();
        QCOMPARE(boxes.boxTexts(), QStringList{QStringLiteral("Failed to speak!")});
        QVERIFY(!MW()->MacSpeech->isSpeaking());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The application starts before any server answers.
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
    }

    void cleanupTestCase() { m_server.stop(); }

    void startedBeforeTheServerSpeaksOnceItAnswers()
    {
        readFails();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        readIsHeard();
    }

    void serverStoppedAndStartedAgainIsHeardAtTheFirstRead()
    {
        readIsHeard();
        QVERIFY(m_server.stop());
        readFails();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        readIsHeard();
    }

    void serverLostDuringAReadingEndsItInterrupted()
    {
        if (!m_server.answers())
            QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        MW()->TA()->setPlainText(QString(QStringLiteral("A long reading that loses its server. ")).repeated(100));
        QSignalSpy finished(MW()->MacSpeech, &NSSpeechSynthesizerMBS::didFinishSpeaking);
        clickRead();
        QVERIFY(MW()->MacSpeech->isSpeaking());
        QTest::qWait(500);
        QVERIFY(m_server.stop());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(status(), QStringLiteral("Lecture interrompue."));
        QVERIFY(!MW()->MacSpeech->isSpeaking());
        // And the next server is heard again.
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        readIsHeard();
    }
};

int main(int argc, char **argv)
{
    // Ends as the application does, once everything made here is gone.
    return ProcessEnd::endProcess([&] {
        PrivateSoundServer server;
        server.use();
        Velantoris::App app(argc, argv);
        SoundServerRestartTest test(server);
        QTEST_SET_MAIN_SOURCE_PATH
        return QTest::qExec(&test, argc, argv);
    }());
}

#include "SoundServerRestartTest.moc"
