// Without a sound server: Read says "Failed to speak!" at once and nothing hangs.
#include "app/App.h"
#include "app/MW.h"
#include "app/StartUp.h"
#include "platform/widgets/Canvas.h"
#include "support/AppTestMain.h"
#include "support/MessageBoxRecorder.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>

class NoSoundServerTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;

private Q_SLOTS:
    void initTestCase()
    {
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
    }

    void readShowsFailedToSpeak()
    {
        MW()->TA()->setPlainText(QStringLiteral("Nobody will hear this."));
        boxes.clear();
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(MW()->CnvsLire(), Qt::LeftButton);
        qInfo("Read answered after %lld ms", t.elapsed());
        // A watchdog: a wait for a server would be one of seconds.
        QVERIFY2(t.elapsed() < 5000, "Read must not wait for a sound server");
        QCOMPARE(boxes.boxTexts(), QStringList{QStringLiteral("Failed to speak!")});
        QTest::mouseClick(MW()->CnvsStop(), Qt::LeftButton);
        QVERIFY(MW()->Abort);
    }
};

VELANTORIS_APP_TEST_MAIN(NoSoundServerTest)
#include "NoSoundServerTest.moc"
