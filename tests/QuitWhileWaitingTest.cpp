// A quit asked while the application waits for a server is never lost, and ends the command
// that waits without the message that command would have shown:
//  - Ctrl+Q, a window close from the window system, or both, while Page Setup or Print waits
//    for a print server that never answers, or a Read for a sound server that never answers,
//    on an X display of the test's own: no message shows, only the save question when the
//    text was changed (once, however many requests came), and the application ends at once;
//    the question cancelled, the application goes on: its next command waits again, and
//    with nothing to do it asks nothing more until the next Quit;
//  - a close or a quit asked as the main window shows at start-up, with a saved voice and a
//    sound server that never answers: the greeting is not spoken, nothing is readied for
//    speech, and the application ends.
// Each case is the application's own start in a child process with a home of its own; the
// child drives itself (the command once the window is painted, the request once the command
// waits, Ok in a message, Don't Save in the save question) and tells what it saw on its
// output. Two requests go out one after the other, each at the X server before the next, and
// reach the application together, as a quick user's do: the save question is asked once
// for both, in either order, and once cancelled it is not asked again for either.
#include "app/App.h"
#include "app/MW.h"
#include "app/StartUp.h"
#include "platform/seams/MessageBoxSeam.h"
#include "platform/speech/SpeechPlayback.h"
#include "platform/widgets/Canvas.h"
#include "support/ChildHome.h"
#include "support/ChildRounds.h"
#include "support/PrivateDisplay.h"
#include "support/SilentLocalServer.h"
#include "support/WhenShown.h"
#include "support/WindowCloser.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

namespace {
constexpr int kStartBoundMs = 60000;
// From the request to the process gone: a watchdog against a hang.
constexpr int kEndBoundMs = 20000;
// From the request reaching the application to its end: a stop of a second or more fails
// at once. Page Setup and Print would wait for the print server two seconds.
constexpr qint64 kAtOnceMs = 1000;
constexpr int kSavedVoiceRow = 0;
// How long the child holds its event loop once it has sent two requests, so that both are
// at the application before it handles either (a round where one came later says so, and
// is run again).
constexpr unsigned long kTogetherMs = 200;
// How long the child does nothing after cancelling the save question, before it quits.
constexpr int kIdleMs = 500;

// The child's part, set by main before the application's start: what it runs and asks.
QString childMode;    // "wait" (on an X display) or "start-up"
QString childCommand; // "setup", "print" or "read"
QStringList childRequests; // "close", "quit"
bool childTextChanged = false;
bool childCancelsTheQuestion = false; // the first time: Cancel, then the command once more
bool childQuitsAfterCancelling = false; // or, after a moment with nothing to do, Quit from the menu


void say(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

// In the child: once the main window is painted, runs the command (on a changed text, or on
// one as good as saved); once the command waits (an event loop runs inside it with no modal
// window up), asks to close or quit as the window system's input, which the child cannot
// tell from a person's; says which messages come, and how long after the request the
// application ends. When it cancels the save question, it runs the command once more, says
// whether that one waited, and quits from the menu after its message.
class DriveACommand : public QObject {
public:
    DriveACommand()
    {
        qApp->installEventFilter(this);
        connect(&m_poll, &QTimer::timeout, this, [this] { look(); });
        m_poll.start(20);
        // The messages answered in place of a person: Ok in a box, Don't Save in the save
        // question (or Cancel, once).
        MessageBoxSeam::setBoxResponder([this](const MessageBoxSeam::BoxRequest &) {
            // A machine too busy to bring the request before the wait was over: the round
            // proves nothing, and says so.
            say(m_requestCame ? "box" : "late");
            if (m_again)
                QTimer::singleShot(0, this, [] { MW()->FileQuit()->trigger(); });
            return int(MessageBoxSeam::Ok);
        });
        MessageBoxSeam::setDialogResponder([this](const MessageBoxSeam::DialogRequest &) {
            // A request that came after the question asked for it proves nothing of one
            // question for two requests.
            if (!m_again && m_requestsCame.size() < childRequests.size())
                say("late");
            say("question");
            if (!childCancelsTheQuestion || m_again)
                return MessageBoxSeam::DialogAnswer::Alternate;
            m_again = true;
            if (childQuitsAfterCancelling) {
                QTimer::singleShot(kIdleMs, this, [] {
                    say("quit");
                    MW()->FileQuit()->trigger();
                });
            } else {
                QTimer::singleShot(0, this, [this] { runTheCommand(); });
            }
            return MessageBoxSeam::DialogAnswer::Cancel;
        });
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
            if (m_requestCame && !m_again)
                say("ended after " + QByteArray::number(m_sinceRequest.elapsed()) + " ms");
            // A key still on its way would reach the next round's window: the keys go out
            // before this round ends.
            m_keys.closeWriteChannel();
            m_keys.waitForFinished(kEndBoundMs / 2);
        });
        m_closer = std::make_unique<WindowCloser>();
        // Started ahead, reading its commands as they come: the key goes out as soon as it
        // is asked for.
        if (childRequests.contains(QStringLiteral("quit")))
            m_keys.start(QStringLiteral("xdotool"), {QStringLiteral("-")});
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The request as it reaches the application: the window's close, or the Quit
        // command's key.
        if (m_asked && (event->type() == QEvent::Close || event->type() == QEvent::Shortcut)) {
            if (!m_requestCame) {
                m_requestCame = true;
                m_sinceRequest.start();
            }
            m_requestsCame.insert(event->type() == QEvent::Close ? QStringLiteral("close") : QStringLiteral("quit"));
        }
        if (event->type() != QEvent::Paint || !qobject_cast<Velantoris::MW *>(watched) || m_painted)
            return false;
        m_painted = true;
        QTimer::singleShot(0, this, [this] {
            Velantoris::MW *mw = MW();
            if (childTextChanged || childCommand == u"read")
                mw->TA()->setPlainText(QStringLiteral("A text to read."));
            if (!childTextChanged) {
                // As just saved.
                App()->SomeThingHasChanged = false;
                mw->SpeechUpdate();
            }
            m_started = true;
            runTheCommand();
        });
        return false;
    }

private:
    void runTheCommand()
    {
        Velantoris::MW *mw = MW();
        if (childCommand == u"read")
            QTest::mouseClick(mw->CnvsLire(), Qt::LeftButton);
        else
            (childCommand == u"setup" ? mw->FilePrtOptions() : mw->MenuPrint())->trigger();
    }

    void look()
    {
        if (!m_started || QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() < 2)
            return;
        if (m_again && !m_waitedAgain) {
            m_waitedAgain = true;
            say("waited");
        }
        if (m_asked)
            return;
        m_asked = true;
        for (const QString &request : std::as_const(childRequests)) {
            if (request == u"close") {
                m_closer->closeNow(MW()->winId());
            } else {
                // The keys as the X server's input, to the window that has the keyboard; out
                // before the next request (xdotool ends once the server has taken them).
                m_keys.write("key ctrl+q\n");
                m_keys.closeWriteChannel();
                m_keys.waitForFinished(kEndBoundMs / 2);
            }
        }
        if (childRequests.size() > 1)
            QThread::msleep(kTogetherMs);
        say("asked");
    }

    QTimer m_poll;
    bool m_painted = false;
    bool m_started = false;
    bool m_asked = false;
    bool m_requestCame = false;
    QSet<QString> m_requestsCame; // "close", "quit": the requests that reached the application
    bool m_again = false; // the save question was cancelled: the command runs again, or Quit
    bool m_waitedAgain = false;
    QElapsedTimer m_sinceRequest;
    std::unique_ptr<WindowCloser> m_closer;
    QProcess m_keys;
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

    // The sound server never answers, and there is no print server at all.
    QProcessEnvironment deafSoundServer(const QProcessEnvironment &base) const
    {
        QProcessEnvironment env = base;
        env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + silent.fullServerName());
        env.insert(QStringLiteral("CUPS_SERVER"), silent.absentServerName());
        return env;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(silent.start());
        QVERIFY2(display.start(PrivateDisplay::WithoutWindowManager), qPrintable(display.errorString()));
    }

    void quitDuringAWaitShowsOnlyTheSaveQuestion_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("requests");
        QTest::addColumn<QString>("text"); // "saved", "changed", or "cancelled": changed, and
                                           // the save question cancelled the first time
                                           // ("cancelled-then-quit": then Quit, not the
                                           // command once more)
        QTest::addColumn<QString>("seen");
        const std::pair<const char *, const char *> commands[] = {
            {"Page Setup", "setup"}, {"Print", "print"}, {"Read", "read"}};
        const std::pair<const char *, const char *> requests[] = {
            {"Ctrl+Q", "quit"}, {"window close", "close"}};
        for (const auto &[commandName, command] : commands) {
            for (const auto &[requestName, request] : requests) {
                QTest::addRow("%s, %s, saved text", commandName, requestName)
                    << command << request << "saved" << "asked";
                QTest::addRow("%s, %s, changed text", commandName, requestName)
                    << command << request << "changed" << "asked | question";
            }
            // Both, in either order: one question all the same.
            QTest::addRow("%s, window close and Ctrl+Q, changed text", commandName)
                << command << "close,quit" << "changed" << "asked | question";
            QTest::addRow("%s, Ctrl+Q and window close, changed text", commandName)
                << command << "quit,close" << "changed" << "asked | question";
        }
        // The application goes on: the next command waits again, and says why it failed.
        const QString goesOn = QStringLiteral("asked | question | waited | box | question");
        QTest::newRow("Page Setup, window close, save question cancelled") << "setup" << "close" << "cancelled" << goesOn;
        QTest::newRow("Print, Ctrl+Q, save question cancelled") << "print" << "quit" << "cancelled" << goesOn;
        QTest::newRow("Read, window close, save question cancelled") << "read" << "close" << "cancelled" << goesOn;
        // Cancelled once for both requests: nothing more is asked until the next Quit.
        const QString askedOnce = QStringLiteral("asked | question | quit | question");
        QTest::newRow("Page Setup, window close and Ctrl+Q, save question cancelled, then Quit")
            << "setup" << "close,quit" << "cancelled-then-quit" << askedOnce;
        QTest::newRow("Print, Ctrl+Q and window close, save question cancelled, then Quit")
            << "print" << "quit,close" << "cancelled-then-quit" << askedOnce;
        QTest::newRow("Read, Ctrl+Q and window close, save question cancelled, then Quit")
            << "read" << "quit,close" << "cancelled-then-quit" << askedOnce;
    }

    void quitDuringAWaitShowsOnlyTheSaveQuestion()
    {
        QFETCH(QString, command);
        QFETCH(QString, requests);
        QFETCH(QString, text);
        QFETCH(QString, seen);
        const QProcessEnvironment env = command == u"read" ? deafSoundServer(display.environment())
                                                           : deafPrintServer(display.environment());
        const QStringList arguments{QStringLiteral("wait"), command, requests, text};
        QStringList said;
        for (int attempt = 0; attempt < 3; ++attempt) {
            said = runChild(env, arguments, false);
            // A round whose request came late proves nothing, but must still have ended by
            // itself once it came.
            if (!said.contains(QStringLiteral("late")) || said.last().startsWith(u"round "))
                break;
            qInfo("the request came after the wait was over: once more (%s)", qPrintable(said.join(u" | ")));
        }
        // How soon the application ended after the request reached it.
        qint64 endedAfterMs = -1;
        for (const QString &line : std::as_const(said)) {
            if (line.startsWith(u"ended after "))
                endedAfterMs = line.section(u' ', 2, 2).toLongLong();
        }
        said.removeIf([](const QString &line) { return line.startsWith(u"ended after "); });
        // The save question the requests brought, before the child goes on by itself (the
        // command once more, or Quit): once for a changed text however many requests came.
        const auto goesOn = std::find_if(said.cbegin(), said.cend(),
                                         [](const QString &line) { return line == u"waited" || line == u"quit"; });
        QCOMPARE(std::count(said.cbegin(), goesOn, QStringLiteral("question")), text == u"saved" ? 0 : 1);
        // Nothing but the save question, and only for a changed text; then the application
        // ended, as runChild checks.
        QCOMPARE(said.join(u" | "), seen);
        if (text.startsWith(u"cancelled"))
            return;
        qInfo("ended %lld ms after the request", endedAfterMs);
        QVERIFY2(endedAfterMs >= 0 && endedAfterMs < kAtOnceMs,
                 qPrintable(QStringLiteral("ended %1 ms after the request").arg(endedAfterMs)));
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
        const QProcessEnvironment env = deafSoundServer(QProcessEnvironment::systemEnvironment());
        const QStringList said = runChild(env, {QStringLiteral("start-up"), QString(), request, QString()}, true);
        QCOMPARE(said.join(u" | "), QStringLiteral("asked | no speech"));
    }
};

int main(int argc, char **argv)
{
    if (argc == 6 && qstrcmp(argv[1], "--child") == 0) {
        childMode = QString::fromLatin1(argv[2]);
        childCommand = QString::fromLatin1(argv[3]);
        childRequests = QString::fromLatin1(argv[4]).split(u',');
        childTextChanged = qstrcmp(argv[5], "saved") != 0;
        childCancelsTheQuestion = qstrncmp(argv[5], "cancelled", 9) == 0;
        childQuitsAfterCancelling = qstrcmp(argv[5], "cancelled-then-quit") == 0;
        int one = 1;
        return Velantoris::Main(one, argv);
    }
    QCoreApplication app(argc, argv);
    QuitWhileWaitingTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "QuitWhileWaitingTest.moc"
