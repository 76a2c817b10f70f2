// The sound is made ready ahead of the first Read: once the main window has been painted,
// the application connects to the sound server (one connection for the speech, one for the
// click), and not before; the first Read then speaks on the connection made ahead, so the
// server sees no client come or go. The server is the test's own.
#include "app/App.h"
#include "app/MW.h"
#include "app/MyNSSpeechSynthesizerMBS.h"
#include "app/StartUp.h"
#include "platform/system/ProcessEnd.h"
#include "platform/widgets/Canvas.h"
#include "support/MessageBoxRecorder.h"
#include "support/PrivateSoundServer.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QtTest>

class SoundAheadTest : public QObject {
    Q_OBJECT

public:
    explicit SoundAheadTest(PrivateSoundServer &server)
        : m_server(server)
    {
    }

private:
    PrivateSoundServer &m_server;
    MessageBoxRecorder boxes;

    // This process's connections to the server, "name #index" each, sorted.
    QStringList ourClients() const
    {
        QProcess p;
        p.setProcessEnvironment(m_server.environment());
        p.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("clients")});
        if (!p.waitForFinished(10000))
            return {QStringLiteral("pactl did not answer")};
        static const QRegularExpression client(QStringLiteral("^Client #(\\d+)$"));
        static const QRegularExpression property(QStringLiteral("^\\s*([a-z.]+) = \"(.*)\"$"));
        QStringList found;
        QString index, name, pid;
        const auto take = [&] {
            if (!index.isEmpty() && pid == QString::number(QCoreApplication::applicationPid()))
                found << name + QStringLiteral(" #") + index;
            index.clear();
            name.clear();
            pid.clear();
        };
        for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
            if (const QRegularExpressionMatch m = client.match(line); m.hasMatch()) {
                take();
                index = m.captured(1);
            } else if (const QRegularExpressionMatch m = property.match(line); m.hasMatch()) {
                if (m.captured(1) == u"application.name")
                    name = m.captured(2);
                else if (m.captured(1) == u"application.process.id")
                    pid = m.captured(2);
            }
        }
        take();
        found.sort();
        return found;
    }

    QStringList ourClientNames() const
    {
        QStringList names = ourClients();
        for (QString &name : names)
            name = name.section(QStringLiteral(" #"), 0, 0);
        return names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
        // The start-up ran, but no event loop has painted the main window yet: nothing
        // talks to the sound server.
        QCOMPARE(ourClients(), QStringList());
    }

    void connectsOnceTheWindowIsPainted()
    {
        const QStringList ours{QStringLiteral("Velantoris sounds"), QStringLiteral("Velantoris speech")};
        QTRY_COMPARE_WITH_TIMEOUT(ourClientNames(), ours, 20000);
    }

    void firstReadSpeaksOnTheConnectionMadeAhead()
    {
        // Both connections ready, as the server sees them.
        const QStringList ahead = ourClients();
        QCOMPARE(ahead.size(), 2);

        MW()->TA()->setPlainText(QStringLiteral("Hello"));
        QSignalSpy finished(MW()->MacSpeech, &NSSpeechSynthesizerMBS::didFinishSpeaking);
        boxes.clear();
        QTest::mouseClick(MW()->CnvsLire(), Qt::LeftButton);
        QCOMPARE(boxes.boxTexts(), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.first().first().toBool(), true);
        // The same clients: none made for the Read, none dropped.
        QCOMPARE(ourClients(), ahead);
    }
};

int main(int argc, char **argv)
{
    // Ends as the application does, once everything made here is gone.
    return ProcessEnd::endProcess([&] {
        PrivateSoundServer server;
        server.use();
        Velantoris::App app(argc, argv);
        SoundAheadTest test(server);
        QTEST_SET_MAIN_SOURCE_PATH
        return QTest::qExec(&test, argc, argv);
    }());
}

#include "SoundAheadTest.moc"
