#pragma once
// A PulseAudio server of the test's own, in a runtime folder of its own, with a null sink
// "ci_null" as its default output (record "ci_null.monitor" to hear it). A test that stops
// and starts it again disturbs no other test running at the same time. use() points this
// process (and the programs it starts) at it; environment() gives the same for a child.
//
//     PrivateSoundServer server;
//     QVERIFY2(server.start(), qPrintable(server.errorString()));
//     server.use();
//     ...
//     QVERIFY(server.stop());
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <signal.h>
#include <sys/types.h>

class PrivateSoundServer {
public:
    PrivateSoundServer() { QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
    ~PrivateSoundServer() { stop(); }
    PrivateSoundServer(const PrivateSoundServer &) = delete;
    PrivateSoundServer &operator=(const PrivateSoundServer &) = delete;

    QString socketPath() const { return m_dir.filePath(QStringLiteral("native")); }
    QString serverAddress() const { return QStringLiteral("unix:") + socketPath(); }
    QString errorString() const { return m_error; }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.insert(QStringLiteral("PULSE_SERVER"), serverAddress());
        env.insert(QStringLiteral("PULSE_COOKIE"), m_dir.filePath(QStringLiteral("cookie")));
        return env;
    }

    // This process and its children talk to this server from now on.
    void use() const
    {
        const QProcessEnvironment env = environment();
        for (const char *name : {"XDG_RUNTIME_DIR", "PULSE_SERVER", "PULSE_COOKIE"})
            qputenv(name, env.value(QString::fromLatin1(name)).toLocal8Bit());
    }

    // Starts the server and waits until it answers.
    bool start()
    {
        if (!m_dir.isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return false;
        }
        QProcess daemon;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        daemon.setProcessEnvironment(env);
        daemon.start(QStringLiteral("pulseaudio"),
                     {QStringLiteral("-D"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
                      QStringLiteral("--disallow-exit"),
                      QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socketPath(),
                      QStringLiteral("--load=module-null-sink sink_name=ci_null norewinds=1")});
        if (!daemon.waitForFinished(30000) || daemon.exitCode() != 0) {
            m_error = QStringLiteral("pulseaudio did not start: ") + QString::fromLocal8Bit(daemon.readAll());
            return false;
        }
        const QDeadlineTimer deadline(30000);
        while (!answers()) {
            if (deadline.hasExpired()) {
                m_error = QStringLiteral("pulseaudio does not answer");
                return false;
            }
            QThread::msleep(50);
        }
        return pactl({QStringLiteral("set-default-sink"), QStringLiteral("ci_null")});
    }

    // The server's process; 0 when it is not running.
    pid_t pid() const
    {
        QFile pidFile(m_dir.filePath(QStringLiteral("pulse/pid")));
        if (!pidFile.open(QIODevice::ReadOnly))
            return 0;
        return pid_t(pidFile.readAll().trimmed().toLongLong());
    }

    // Stops the server and waits until it is gone.
    bool stop()
    {
        const pid_t pid = this->pid();
        if (pid <= 0)
            return true;
        // A server a test held (SIGSTOP) must go on to hear that it is to end.
        ::kill(pid, SIGCONT);
        ::kill(pid, SIGTERM);
        const QDeadlineTimer deadline(30000);
        while (::kill(pid, 0) == 0) {
            if (deadline.hasExpired()) {
                ::kill(pid, SIGKILL);
                break;
            }
            QThread::msleep(20);
        }
        QFile::remove(m_dir.filePath(QStringLiteral("pulse/pid")));
        return true;
    }

    bool answers() const { return pactl({QStringLiteral("info")}); }

    bool pactl(const QStringList &args) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral("pactl"), args);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

private:
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/velantoris-test-pulse.XXXXXX")};
    QString m_error;
};
