// The application started under a file-size limit (8 MiB) far below the 64 MiB that libpulse
// gives its shared memory, with a sound server answering: it makes its window, writes its
// first preferences file and goes on, where the limit's signal would have ended it.
#include "support/PrivateSoundServer.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {
constexpr rlim_t kLimit = 8 * 1024 * 1024;
constexpr int kDeadlineMs = 60000;

bool preferencesWritten(const QString &configHome)
{
    QDirIterator it(configHome, {QStringLiteral("MacPrefsVelantoris.txt")}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext();
}
} // namespace

class FileSizeLimitStartTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsUnderAFileSizeLimit()
    {
        PrivateSoundServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));

        // The server's reports, heard from before the application starts: known to be
        // listening once it reports a client of the test's own (pactl info).
        QProcess events;
        events.setProcessEnvironment(server.environment());
        events.start(QStringLiteral("pactl"), {QStringLiteral("subscribe")});
        QVERIFY(events.waitForStarted());
        const auto stopListening = qScopeGuard([&events] {
            events.kill();
            events.waitForFinished();
        });
        QByteArray heard;
        for (const QDeadlineTimer deadline(kDeadlineMs); !heard.contains("on client #");) {
            QVERIFY2(!deadline.hasExpired(), "the sound server reports no clients");
            QVERIFY(server.answers());
            for (const QDeadlineTimer wait(2000); !heard.contains("on client #") && !wait.hasExpired();) {
                QTest::qWait(50);
                heard += events.readAllStandardOutput();
            }
        }

        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString configHome = home.filePath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(configHome));
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("Desktop"))));
        QProcessEnvironment env = server.environment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        QProcess application;
        application.setProcessEnvironment(env);
        application.setProcessChannelMode(QProcess::ForwardedChannels);
        // The limit, and the signal as a user's shell leaves it: a write past the limit ends
        // the process unless the process itself says otherwise.
        application.setChildProcessModifier([] {
            const rlimit limit{kLimit, kLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, SIG_DFL);
        });
        application.start(QStringLiteral(VELANTORIS_EXECUTABLE), QStringList());
        QVERIFY2(application.waitForStarted(), qPrintable(application.errorString()));
        const auto ended = qScopeGuard([&application] {
            application.kill();
            application.waitForFinished();
        });

        // Its window made (the first start's preferences file is written once it is), and
        // libpulse's shared memory made: it comes with the connection, before the speech
        // engine's output opens a stream (a sink input, which the test's clients never make).
        bool streamOpened = false;
        bool written = false;
        for (const QDeadlineTimer deadline(kDeadlineMs); !(streamOpened && written);) {
            if (application.state() == QProcess::NotRunning) {
                QFAIL(qPrintable(application.exitStatus() == QProcess::CrashExit
                                     ? QStringLiteral("the application was ended by a signal as it started")
                                     : QStringLiteral("the application ended (exit code %1) as it started")
                                           .arg(application.exitCode())));
            }
            QVERIFY2(!deadline.hasExpired(), streamOpened ? "no preferences file was written"
                                                       : "the application never opened a stream on the sound server");
            QTest::qWait(50); // both processes' events handled meanwhile, their ends among them
            heard += events.readAllStandardOutput();
            streamOpened = heard.contains("Event 'new' on sink-input #");
            written = preferencesWritten(configHome);
        }
        QCOMPARE(application.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(FileSizeLimitStartTest)
#include "FileSizeLimitStartTest.moc"
