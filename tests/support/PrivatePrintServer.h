#pragma once
// A CUPS server of the test's own with its PDF queue "PDF", started by the test command's
// script (scripts/print-server.sh; it needs root), for tests that stop the server or change
// its queues, which the server the other tests share must not see. Stopped when it goes.
// The test names the script with PRINT_SERVER_SCRIPT (see printing.cmake).
//
//     PrivatePrintServer server;
//     QVERIFY2(server.start(), "the private print server did not start");
//     env.insert("CUPS_SERVER", server.socket());
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>
#include <sys/types.h>

class PrivatePrintServer {
public:
    ~PrivatePrintServer() { stop(); }

    // Starts it; the lines given go at the end of its cupsd.conf and cups-files.conf.
    bool start(const QString &cupsdConf = QString(), const QString &filesConf = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELANTORIS_CUPSD_CONF_EXTRA"), cupsdConf);
        env.insert(QStringLiteral("VELANTORIS_CUPS_FILES_CONF_EXTRA"), filesConf);
        const QStringList lines = script(QStringLiteral(
            "unset CUPS_SERVER VELANTORIS_PDF_DIR; velantoris_start_print_server >&2; "
            "echo \"$CUPS_SERVER\"; echo \"$velantoris_started_cups\"; echo \"$VELANTORIS_PDF_DIR\""), {}, env)
                                      .split(u'\n');
        if (lines.size() < 3 || lines[2].isEmpty())
            return false;
        m_socket = lines[0];
        m_folder = lines[1];
        m_pdfFolder = lines[2];
        QFile pid(QDir(m_folder).filePath(QStringLiteral("cupsd.pid")));
        if (pid.open(QIODevice::ReadOnly))
            m_pid = pid_t(pid.readAll().trimmed().toInt());
        return m_pid > 0;
    }

    void stop()
    {
        if (m_folder.isEmpty())
            return;
        // A server a test stopped (SIGSTOP) must go on to hear that it is to end.
        if (m_pid > 0)
            ::kill(m_pid, SIGCONT);
        script(QStringLiteral("velantoris_started_cups=\"$1\"; velantoris_stop_print_server"), {m_folder});
        m_folder.clear();
    }

    QString socket() const { return m_socket; }
    QString pdfFolder() const { return m_pdfFolder; }
    pid_t pid() const { return m_pid; }

    // Runs a command of the print system on this server; its output.
    QString run(const QString &program, const QStringList &arguments) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), m_socket);
        p.setProcessEnvironment(env);
        p.start(program, arguments);
        p.waitForFinished(30000);
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

    // Adds a queue like the PDF one (the same device and driver); true once it is listed.
    bool addQueueLikePdf(const QString &name) const
    {
        const QString device = run(QStringLiteral("lpstat"), {QStringLiteral("-v"), QStringLiteral("PDF")})
                                   .section(QStringLiteral(": "), 1).trimmed();
        if (device.isEmpty())
            return false;
        run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), device,
                                        QStringLiteral("-m"), QStringLiteral("lsb/usr/cups-pdf/CUPS-PDF_opt.ppd")});
        return run(QStringLiteral("lpstat"), {QStringLiteral("-p")}).contains(name);
    }

private:
    // Runs the script's function in a shell of its own; its output.
    static QString script(const QString &commands, const QStringList &arguments,
                          const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        QProcess shell;
        shell.setProcessEnvironment(env);
        shell.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        shell.start(QStringLiteral("bash"), QStringList{QStringLiteral("-c"), QStringLiteral("source \"$0\"; ") + commands,
                                                        QStringLiteral(PRINT_SERVER_SCRIPT)}
                                                + arguments);
        shell.waitForFinished(60000);
        return QString::fromLocal8Bit(shell.readAllStandardOutput());
    }

    QString m_socket;
    QString m_folder;
    QString m_pdfFolder;
    pid_t m_pid = 0;
};
