// A quit while the print server has not yet answered the question of the default page
// setup, and its answer coming after the application object is gone: the question's thread
// must then find nothing of Qt's gone under it (it used to go on making a printer in Qt's
// print plug-in, whose objects the application's end had deleted, and to destroy it on its
// own thread, so that the process often aborted as it ended: "free(): invalid pointer").
// The child process must end normally, round after round; run under a sanitizer build,
// nothing may be reported either.
#include "app/App.h"
#include "app/StartUp.h"
#include "platform/system/ProcessEnd.h"
#include "support/MessageBoxRecorder.h"
#include "support/SilentLocalServer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace {

// Waits for a line on the standard input until the bound; true when one came.
bool lineFromParent(int boundMs)
{
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (::poll(&in, 1, boundMs) <= 0)
        return false;
    char c;
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
    }
    return true;
}

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// The child: starts the application, quits it once its question reached the server, and
// after the application object is gone waits for the server's late answer to arrive.
int child(int argc, char **argv)
{
    {
        Velantoris::App app(argc, argv);
        MessageBoxRecorder boxes;
        Velantoris::StartUpRoutine(app);
        app.Event_Open();
        // The question of the page setup is asked once the event loop runs.
        QTimer::singleShot(0, &app, [] {
            say("asking");
            // The parent says when the server has the question.
            if (!lineFromParent(30000))
                say("error no word from the test");
            App()->QuitRequested();
        });
        app.exec();
    }
    say("gone");
    // The server answers now, and the process ends as a quit ends it: its answer reaches the
    // question's thread while the process's last moments run (the libraries' own ends).
    if (!lineFromParent(30000))
        say("error no word from the test");
    say("ending");
    return 0;
}

} // namespace

class PrinterQueryQuitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aLateAnswerAfterTheApplicationEnded_data()
    {
        // The fault showed in most rounds, not in every one.
        QTest::addColumn<int>("round");
        for (int round = 1; round <= 6; ++round)
            QTest::addRow("round %d", round) << round;
    }

    void aLateAnswerAfterTheApplicationEnded()
    {
        SilentLocalServer silent;
        QVERIFY(silent.start());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), silent.fullServerName());
        env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/velantoris-no-server"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        QVERIFY(process.waitForStarted());
        QByteArray out;
        connect(&process, &QProcess::readyReadStandardOutput, this, [&] { out += process.readAllStandardOutput(); });

        QVERIFY2(QTest::qWaitFor([&] { return out.contains("asking\n"); }, 60000), out.constData());
        // The question has reached the server, which does not answer it.
        QVERIFY(QTest::qWaitFor([&] { return !silent.held().isEmpty(); }, 30000));
        process.write("quit\n");
        QVERIFY2(QTest::qWaitFor([&] { return out.contains("gone\n") || process.state() == QProcess::NotRunning; }, 30000),
                 out.constData());
        silent.hangUp();
        process.write("answered\n");
        const bool ended = process.waitForFinished(30000);
        if (!ended)
            process.kill();
        out += process.readAllStandardOutput();
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(ended, qPrintable(QStringLiteral("the process did not end; its log:\n") + err));
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                 qPrintable(QStringLiteral("the process crashed (%1, code %2); its log:\n")
                                .arg(process.exitStatus() == QProcess::NormalExit ? "exited" : "killed by a signal")
                                .arg(process.exitCode())
                            + err));
        QVERIFY2(out.contains("gone\n") && out.contains("ending\n") && !out.contains("error"), out.constData());
        QVERIFY2(!err.contains(QStringLiteral("Sanitizer")), qPrintable(err));
    }
};

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--child") == 0) {
        int one = 1;
        return ProcessEnd::endProcess(child(one, argv));
    }
    QCoreApplication app(argc, argv);
    PrinterQueryQuitTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "PrinterQueryQuitTest.moc"
