// The GUI thread's wait for the connection to a sound server that takes it and never
// answers: abandoned (as a quit does), the wait ends at once, however far off its deadline,
// and a wait begun while the waits stay abandoned ends at once too.
#include "platform/sound/PulseClient.h"
#include "platform/system/NestedWait.h"
#include "support/SilentLocalServer.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

namespace {
// Far beyond anything a machine's pauses add: a wait that runs to it was not abandoned.
constexpr int kDeadlineMs = 20000;
constexpr int kAbandonAfterMs = 100;
} // namespace

class PulseClientTest : public QObject {
    Q_OBJECT

private:
    SilentLocalServer silent;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(silent.start());
        qputenv("PULSE_SERVER", "unix:" + silent.fullServerName().toLocal8Bit());
    }

    void abandonedWaitForTheServerEnds_data()
    {
        QTest::addColumn<bool>("whileWaiting");
        QTest::newRow("abandoned while it waits") << true;
        QTest::newRow("abandoned before it begins") << false;
    }

    void abandonedWaitForTheServerEnds()
    {
        QFETCH(bool, whileWaiting);
        PulseClient client("PulseClientTest");
        client.start();
        bool waitingWhenAbandoned = false;
        // Started before the timer, which is precise: a coarse one may fire up to 5% early.
        QElapsedTimer clock;
        clock.start();
        if (whileWaiting) {
            QTimer::singleShot(kAbandonAfterMs, Qt::PreciseTimer, this, [&] {
                waitingWhenAbandoned = NestedWait::running();
                NestedWait::abandon();
            });
        } else {
            NestedWait::abandon();
        }
        bool ready = true;
        {
            PulseClient::Locker lock(client);
            ready = client.waitUntilReady(QDeadlineTimer(kDeadlineMs));
        }
        const qint64 tookMs = clock.elapsed();
        NestedWait::resume();
        qInfo("the wait took %lld ms", tookMs);
        QVERIFY(!ready);
        if (whileWaiting) {
            // It did wait for the server until then.
            QVERIFY(waitingWhenAbandoned);
            QVERIFY(tookMs >= kAbandonAfterMs);
        }
        QVERIFY2(tookMs < kDeadlineMs / 2, qPrintable(QStringLiteral("the wait took %1 ms").arg(tookMs)));
    }
};

QTEST_GUILESS_MAIN(PulseClientTest)
#include "PulseClientTest.moc"
