// A window close or the Quit command asked as soon as the main window is shown, while the
// application is still starting, is honoured: the application ends, round after round. With
// a saved voice the greeting is spoken during the start-up, and the start-up waits for the
// sound server in a loop of its own (briefly for a server that answers, a second for one
// that never does); the loop Qt runs to show the splash window comes first in every case.
// Each round is the application's own start, in a child process with a home of its own.
#include "app/MW.h"
#include "app/StartUp.h"
#include "support/ChildHome.h"
#include "support/ChildRounds.h"
#include "support/PrivateSoundServer.h"
#include "support/RepeatedStall.h"
#include "support/SilentLocalServer.h"

#include <QAction>
#include <QCloseEvent>
#include <QProcess>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <cstdio>

namespace {
constexpr int kRounds = 20;    // per case
constexpr int kParallel = 4;   // rounds at a time
constexpr int kStartBoundMs = 60000;
constexpr int kEndBoundMs = 10000; // from the request to the process gone
constexpr int kSavedVoiceRow = 0;

// The child's request, set by main before the application's start.
QString childRequest;

// In the child: as soon as the main window is shown, asks once, the way the window system
// or the menu would, and says so.
class AskWhenShown : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *mw = qobject_cast<Velantoris::MW *>(watched);
        if (!mw || event->type() != QEvent::Show)
            return false;
        qApp->removeEventFilter(this);
        if (childRequest == u"close") {
            // What the window system's close box becomes: a close event for the window.
            QCoreApplication::postEvent(mw->windowHandle(), new QCloseEvent);
        } else {
            QMetaObject::invokeMethod(qApp, [] { MW()->FileQuit()->trigger(); }, Qt::QueuedConnection);
        }
        std::fputs("asked\n", stdout);
        std::fflush(stdout);
        deleteLater();
        return false;
    }
};

void watchForTheMainWindow()
{
    if (!childRequest.isEmpty())
        qApp->installEventFilter(new AskWhenShown);
}
} // namespace
Q_COREAPP_STARTUP_FUNCTION(watchForTheMainWindow)

class CloseDuringStartUpTest : public QObject {
    Q_OBJECT

private:
    SilentLocalServer silent;

private Q_SLOTS:
    void initTestCase() { QVERIFY(silent.start()); }

    void everyRequestEndsTheApplication_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("greeting");
        QTest::newRow("window close, greeting") << "close" << "answers" << true;
        QTest::newRow("window close, greeting, server never answers") << "close" << "silent" << true;
        QTest::newRow("window close, no greeting") << "close" << "answers" << false;
        QTest::newRow("Quit command, greeting") << "quit" << "answers" << true;
        QTest::newRow("Quit command, no greeting") << "quit" << "answers" << false;
    }

    void everyRequestEndsTheApplication()
    {
        QFETCH(QString, request);
        QFETCH(QString, server);
        QFETCH(bool, greeting);

        PrivateSoundServer answering;
        QProcessEnvironment env;
        if (server == u"answers") {
            QVERIFY2(answering.start(), qPrintable(answering.errorString()));
            env = answering.environment();
        } else {
            env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + silent.fullServerName());
        }

        ChildRounds childRounds;
        childRounds.rounds = kRounds;
        childRounds.parallel = kParallel;
        childRounds.startBoundMs = kStartBoundMs;
        childRounds.mark = "asked";
        childRounds.endBoundMs = kEndBoundMs;
        childRounds.markRequired = true;
        childRounds.prepare = [&](int round, QProcess &child, QStringList &failures) {
            // A saved voice row makes the start-up greet.
            if (!giveChildAHome(child, env, greeting ? kSavedVoiceRow : -1))
                failures << QStringLiteral("round %1: no preferences file").arg(round);
            child.setProgram(QCoreApplication::applicationFilePath());
            child.setArguments({QStringLiteral("--child"), request});
        };
        const QStringList failures = childRounds.run();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        qInfo("from the request to the process gone: %s ms", qPrintable(RepeatedStall::list(childRounds.endTimesMs)));
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0) {
        childRequest = QString::fromLatin1(argv[2]);
        int one = 1;
        return Velantoris::Main(one, argv);
    }
    QCoreApplication app(argc, argv);
    CloseDuringStartUpTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "CloseDuringStartUpTest.moc"
