// A quit asked while the application waits for a server is never lost, and its save
// question never comes in the middle of the command that waits:
//  - Ctrl+Q or a window close from the window system while Page Setup or Print waits for a
//    print server that never answers, on an X display of the test's own: once the command is
//    over (its no-printer message answered), the application ends;
//  - the same asked with a changed document: the save question comes once, after the
//    command's message, then the application ends;
//  - a close or a quit asked as the main window shows at start-up, with a saved voice and a
//    sound server that never answers: the greeting is not spoken, nothing is readied for
//    speech, and the application ends.
// Each case is the application's own start in a child process with a home of its own; the
// child drives itself (the command once the window is painted, the request once the command
// waits, Ok in the message) and tells what it saw on its output.
#include "app/App.h"
#include "app/MW.h"
#include "app/StartUp.h"
#include "platform/seams/MessageBoxSeam.h"
#include "platform/speech/SpeechPlayback.h"
#include "support/ChildHome.h"
#include "support/ChildRounds.h"
#include "support/PrivateDisplay.h"
#include "support/SilentLocalServer.h"
#include "support/WhenShown.h"
#include "support/WindowCloser.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <cstdio>
#include <memory>

namespace {
constexpr int kStartBoundMs = 60000;
// From the request to the process gone: the print server is waited for 2 s, then the
// message is answered.
constexpr int kEndBoundMs = 20000;
constexpr int kSavedVoiceRow = 0;

// The child's part, set by main before the application's start: what it runs and asks.
QString childMode;    // "print" (on an X display), "question" or "start-up"
QString childCommand; // "setup" or "print"
QStringList childRequests; // "close", "quit"

void say(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

// In the child: once the main window is painted, runs the command; once the command waits
// (an event loop runs inside it with no modal window up), asks to close or quit; answers Ok
// in the message that follows, as a person would.
class DriveACommand : public QObject {
public:
    DriveACommand()
    {
        qApp->installEventFilter(this);
        connect(&m_poll, &QTimer::timeout, this, [this] { look(); });
        m_poll.start(20);
        if (childMode == u"question") {
            // The messages answered in place of a person: the command's Ok, and the save
            // question's Don't Save.
            MessageBoxSeam::setBoxResponder([](const MessageBoxSeam::BoxRequest &) {
                say("box");
                return int(MessageBoxSeam::Ok);
            });
            MessageBoxSeam::setDialogResponder([](const MessageBoxSeam::DialogRequest &) {
                say("question");
                return MessageBoxSeam::DialogAnswer::Alternate;
            });
        }
        if (childMode == u"print")
            m_closer = std::make_unique<WindowCloser>();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The request as it reaches the application: the window's close, or the Quit
        // command's key.
        if (m_asked && !m_box && (event->type() == QEvent::Close || event->type() == QEvent::Shortcut))
            m_requestCame = true;
        if (event->type() != QEvent::Paint || !qobject_cast<Velantoris::MW *>(watched) || m_painted)
            return false;
        m_painted = true;
        QTimer::singleShot(0, this, [this] {
            if (childMode == u"question")
                MW()->TA()->setPlainText(QStringLiteral("A text that was never saved."));
            m_started = true;
            (childCommand == u"setup" ? MW()->FilePrtOptions() : MW()->MenuPrint())->trigger();
        });
        return false;
    }

private:
    void look()
    {
        if (!m_started)
            return;
        QWidget *modal = QApplication::activeModalWidget();
        if (!m_asked && !modal && QThread::currentThread()->loopLevel() >= 2) {
            m_asked = true;
            for (const QString &request : std::as_const(childRequests))
                ask(request);
            say("asked");
        }
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box && box != m_box) {
            m_box = box;
            // A machine too busy to bring the request before the wait was over: the round
            // proves nothing, and says so.
            say(m_requestCame ? "box" : "late");
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                QTimer::singleShot(100, ok, &QAbstractButton::click);
        }
    }

    void ask(const QString &request)
    {
        Velantoris::MW *mw = MW();
        if (childMode == u"print" && request == u"close") {
            m_closer->closeNow(mw->winId());
        } else if (childMode == u"print") {
            // The keys as the X server's input, to the window that has the keyboard.
            QProcess::startDetached(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+q")});
        } else if (request == u"close") {
            QCoreApplication::postEvent(mw->windowHandle(), new QCloseEvent);
        } else {
            QTest::keyClick(mw->TA(), Qt::Key_Q, Qt::ControlModifier);
        }
    }

    QTimer m_poll;
    bool m_painted = false;
    bool m_started = false;
    bool m_asked = false;
    bool m_requestCame = false;
    QPointer<QMessageBox> m_box;
    std::unique_ptr<WindowCloser> m_closer;
};

// In the child: as soon as the main window is shown, asks to close or quit, the way the
// window system or the menu would; says at the end whether speech was readied.
void askWhenShown()
{
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
        say(SpeechPlayback::existing() ? "speech readied" : "no speech");
    });
    whenShown<Velantoris::MW>([](Velantoris::MW *mw) {
        if (childRequests.contains(QStringLiteral("close")))
            QCoreApplication::postEvent(mw->windowHandle(), new QCloseEvent);
        else
            QMetaObject::invokeMethod(qApp, [] { MW()->FileQuit()->trigger(); }, Qt::QueuedConnection);
        say("asked");
    });
}

void driveTheChild()
{
    if (childMode == u"start-up")
        askWhenShown();
    else if (!childMode.isEmpty())
        new DriveACommand;
}
} // namespace
Q_COREAPP_STARTUP_FUNCTION(driveTheChild)

class QuitWhileWaitingTest : public QObject {
    Q_OBJECT

private:
    SilentLocalServer silent;
    PrivateDisplay display;

    // Runs one child to its end; what it said, then why it did not end well, if it did not.
    QStringList runChild(const QProcessEnvironment &env, const QStringList &arguments, bool savedVoice)
    {
        QStringList said;
        QByteArray pending;
        ChildRounds round;
        round.rounds = 1;
        round.parallel = 1;
        round.startBoundMs = kStartBoundMs;
        round.mark = "asked";
        round.endBoundMs = kEndBoundMs;
        round.markRequired = true;
        round.prepare = [&](int, QProcess &child, QStringList &failures) {
            if (!giveChildAHome(child, env, savedVoice ? kSavedVoiceRow : -1))
                failures << QStringLiteral("no home folder");
            child.setProgram(QCoreApplication::applicationFilePath());
            child.setArguments(QStringList{QStringLiteral("--child")} + arguments);
            // Everything the child says, line by line, before the rounds read it for their mark.
            connect(&child, &QProcess::readyReadStandardOutput, &child, [&child, &said, &pending] {
                pending += child.peek(child.bytesAvailable());
                for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
                    said << QString::fromLatin1(pending.left(end));
            });
        };
        return said + round.run();
    }

    // The print server never answers, and there is no sound server at all.
    QProcessEnvironment deafPrintServer(const QProcessEnvironment &base) const
    {
        QProcessEnvironment env = base;
        env.insert(QStringLiteral("CUPS_SERVER"), silent.fullServerName());
        env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + silent.absentServerName());
        return env;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(silent.start());
        QVERIFY2(display.start(PrivateDisplay::WithoutWindowManager), qPrintable(display.errorString()));
    }

    void quitDuringPrintServerWaitEnds_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("request");
        QTest::newRow("Page Setup, Ctrl+Q") << "setup" << "quit";
        QTest::newRow("Page Setup, window close") << "setup" << "close";
        QTest::newRow("Print, Ctrl+Q") << "print" << "quit";
        QTest::newRow("Print, window close") << "print" << "close";
    }

    // On the X display: the request comes as the window system's input, which the child
    // cannot tell from a person's.
    void quitDuringPrintServerWaitEnds()
    {
        QFETCH(QString, command);
        QFETCH(QString, request);
        QStringList said;
        for (int attempt = 0; attempt < 3; ++attempt) {
            said = runChild(deafPrintServer(display.environment()), {QStringLiteral("print"), command, request}, false);
            if (!said.contains(QStringLiteral("late")))
                break;
        }
        // The command ran its course (its message shown and answered), then the application
        // ended, as runChild checks.
        QCOMPARE(said.join(u" | "), QStringLiteral("asked | box"));
    }

    void saveQuestionComesOnceAfterTheCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("requests");
        QTest::newRow("Page Setup, window close") << "setup" << "close";
        QTest::newRow("Page Setup, Ctrl+Q") << "setup" << "quit";
        QTest::newRow("Print, window close and Ctrl+Q") << "print" << "close,quit";
    }

    void saveQuestionComesOnceAfterTheCommand()
    {
        QFETCH(QString, command);
        QFETCH(QString, requests);
        const QStringList said = runChild(deafPrintServer(QProcessEnvironment::systemEnvironment()),
                                          {QStringLiteral("question"), command, requests}, false);
        QCOMPARE(said.join(u" | "), QStringLiteral("asked | box | question"));
    }

    void startUpQuitSpeaksNothing_data()
    {
        QTest::addColumn<QString>("request");
        QTest::newRow("window close") << "close";
        QTest::newRow("Quit command") << "quit";
    }

    void startUpQuitSpeaksNothing()
    {
        QFETCH(QString, request);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + silent.fullServerName());
        env.insert(QStringLiteral("CUPS_SERVER"), silent.absentServerName());
        const QStringList said = runChild(env, {QStringLiteral("start-up"), QString(), request}, true);
        QCOMPARE(said.join(u" | "), QStringLiteral("asked | no speech"));
    }
};

int main(int argc, char **argv)
{
    if (argc == 5 && qstrcmp(argv[1], "--child") == 0) {
        childMode = QString::fromLatin1(argv[2]);
        childCommand = QString::fromLatin1(argv[3]);
        childRequests = QString::fromLatin1(argv[4]).split(u',');
        int one = 1;
        return Velantoris::Main(one, argv);
    }
    QCoreApplication app(argc, argv);
    QuitWhileWaitingTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "QuitWhileWaitingTest.moc"
