#pragma once
// An X display of the test's own: a virtual X server (Xvfb) on a free display number, with or
// without a window manager (Openbox) that runs with no configuration of the user's.
// environment() points a child at it; x() runs an X tool (xprop, xdotool...) on it.
//
//     PrivateDisplay display;
//     QVERIFY2(display.start(PrivateDisplay::WithWindowManager), qPrintable(display.errorString()));
//     QProcess app;
//     app.setProcessEnvironment(display.environment());
//     ...
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

class PrivateDisplay {
public:
    enum WindowManager { WithoutWindowManager, WithWindowManager };

    PrivateDisplay() = default;
    ~PrivateDisplay() { stop(); }
    PrivateDisplay(const PrivateDisplay &) = delete;
    PrivateDisplay &operator=(const PrivateDisplay &) = delete;

    QString name() const { return m_name; }
    QString errorString() const { return m_error; }
    // The X server's process, for a test that takes the display away from its clients.
    qint64 serverProcessId() const { return m_server.processId(); }

    // For a Qt program on this display, and for the X tools.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_name);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("XAUTHORITY"));
        return env;
    }

    // Starts the server, and the window manager when asked, and waits until they answer.
    bool start(WindowManager wm, const QString &screen = QStringLiteral("1280x1024x24"))
    {
        if (!m_home.isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return false;
        }
        // The server picks a free display and writes its number once it takes connections.
        // It never resets: by default an X server starts over whenever its last client leaves,
        // and turns away whoever connects meanwhile (the next round's application, say).
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                 QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                                 QStringLiteral("-noreset")});
        const QDeadlineTimer deadline(30000);
        while (!m_server.canReadLine()) {
            if (m_server.state() == QProcess::NotRunning || deadline.hasExpired()) {
                m_error = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
                return false;
            }
            m_server.waitForReadyRead(100);
        }
        m_name = QLatin1Char(':') + QString::fromLatin1(m_server.readLine().trimmed());
        // A display number just given up may, for a moment, still belong to the server that
        // is ending there (its lock file goes before it does): a client that connects then is
        // turned away. So the display counts as started once a client is let in, and the
        // window manager is started again when it was turned away. Waiting on the processes,
        // not sleeping, is what lets their end be seen.
        while (!answers()) {
            if (m_server.state() == QProcess::NotRunning || deadline.hasExpired()) {
                m_error = QStringLiteral("Xvfb never let a client in on ") + m_name;
                return false;
            }
            m_server.waitForFinished(50);
        }
        if (wm == WithoutWindowManager)
            return true;

        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        m_windowManager.setProcessEnvironment(env);
        m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
        constexpr int kWindowManagerStarts = 5;
        for (int start = 1;; ++start) {
            m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
            // Running once it names itself on the root window.
            while (m_windowManager.state() != QProcess::NotRunning && !deadline.hasExpired()) {
                if (x(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                        .contains(QStringLiteral("window id")))
                    return true;
                m_windowManager.waitForFinished(50);
            }
            const QString said = QString::fromLocal8Bit(m_windowManager.readAll());
            if (start == kWindowManagerStarts || deadline.hasExpired()) {
                m_error = QStringLiteral("openbox did not start (%1 tries): ").arg(start) + said;
                return false;
            }
        }
    }

    // A client is let in on the display.
    bool answers() const
    {
        bool ok = false;
        x(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-len"), QStringLiteral("0")}, &ok);
        return ok;
    }

    void stop()
    {
        for (QProcess *p : {&m_windowManager, &m_server}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(30000)) {
                p->kill();
                p->waitForFinished(30000);
            }
        }
    }

    // Runs an X tool on this display and gives its output; empty when it fails.
    QString x(const QString &tool, const QStringList &args, bool *ok = nullptr) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(tool, args);
        const bool done = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (ok)
            *ok = done;
        return done ? QString::fromLocal8Bit(p.readAllStandardOutput()) : QString();
    }

private:
    QProcess m_server;
    QProcess m_windowManager;
    QTemporaryDir m_home{QDir::tempPath() + QStringLiteral("/velantoris-test-display.XXXXXX")};
    QString m_name;
    QString m_error;
};
