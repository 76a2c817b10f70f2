// The splash window on a real X display of the test's own, under a window manager (Openbox)
// and without one: from the first look until it goes, it stands in front of the main window
// and its pixels are what the screen shows where it stands, while the keyboard stays with
// the main window (Ctrl+Q quits at once). It goes after its timer or at a click, and leaves
// in front a window shown meanwhile.
#include "app/App.h"
#include "app/MW.h"
#include "app/SplashScreen.h"
#include "app/StartUp.h"
#include "platform/system/ProcessEnd.h"
#include "platform/system/GuardedApplication.h"
#include "support/PrivateDisplay.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

// The child: the application's own start. The splash's timer waits for the test's word
// ("timer", or "alert": a message box first), so that the splash is up for the looks however
// busy the machine. The child draws the splash into a picture for the test to compare with
// the screen, and names its two windows.
int startApplication(int argc, char **argv, const QString &picture)
{
    Velantoris::App app(argc, argv);
    Velantoris::StartAhead();
    Velantoris::StartUpRoutine(app);
    Guard::call([&app] { app.Event_Open(); });
    Velantoris::SplashScreen *splash = SplashScreen();
    splash->TimerSplash()->stop();
    if (!splash->grab().save(picture))
        return 2;
    std::printf("main %llu splash %llu\n", static_cast<unsigned long long>(MW()->winId()),
                static_cast<unsigned long long>(splash->winId()));
    std::fflush(stdout);

    QFile words;
    if (!words.open(STDIN_FILENO, QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 2;
    QSocketNotifier wordCome(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&wordCome, &QSocketNotifier::activated, &app, [&] {
        const QByteArray word = words.readLine().trimmed();
        if (word.isEmpty()) {
            wordCome.setEnabled(false); // the test has gone
            return;
        }
        if (word == "alert") {
            auto *alert = new QMessageBox(QMessageBox::Warning, QString(), QStringLiteral("The update check failed"));
            alert->setAttribute(Qt::WA_DeleteOnClose);
            alert->open();
        }
        splash->TimerSplash()->start();
    });
    return app.exec();
}

quint64 windowId(const QString &hex)
{
    return hex.toULongLong(nullptr, 16);
}

// The window manager's order of its windows, bottom first, and the active window.
struct Stacking {
    QList<quint64> windows;
    quint64 active = 0;
    bool above(quint64 upper, quint64 lower) const { return windows.indexOf(upper) > windows.indexOf(lower); }
};

Stacking stackingOf(const PrivateDisplay &display)
{
    Stacking s;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    const QString out = display.x(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-notype"),
                                                            QStringLiteral("_NET_CLIENT_LIST_STACKING"),
                                                            QStringLiteral("_NET_ACTIVE_WINDOW")});
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        const QString ids = line.section(QLatin1Char('#'), 1);
        for (auto it = id.globalMatch(ids); it.hasNext();) {
            const quint64 w = windowId(it.next().captured());
            if (line.startsWith(QLatin1String("_NET_CLIENT_LIST_STACKING")))
                s.windows.append(w);
            else if (line.startsWith(QLatin1String("_NET_ACTIVE_WINDOW")))
                s.active = w;
        }
    }
    return s;
}

// Where a window stands on the screen, and whether it is mapped.
struct Placement {
    QRect geometry;
    bool viewable = false;
};

Placement placementOf(const PrivateDisplay &display, quint64 window)
{
    const QString out = display.x(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    const auto number = [&out](const char *label) {
        const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(out).captured(1).toInt();
    };
    return {QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height")),
            out.contains(QLatin1String("IsViewable"))};
}

quint64 keyboardWindow(const PrivateDisplay &display)
{
    return display.x(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed().toULongLong();
}

// What the screen shows at the window's place against the window's own picture: empty when
// they agree (nearly every pixel within a few levels), else what differs.
QString screenAgainst(const PrivateDisplay &display, const QRect &where, const QImage &expected, const QString &folder)
{
    const QString shot = folder + QStringLiteral("/screen.png");
    bool ok = false;
    display.x(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot}, &ok);
    const QImage screen(shot);
    if (!ok || screen.isNull())
        return QStringLiteral("no screenshot");
    if (where.size() != expected.size())
        return QStringLiteral("the window is %1 x %2 on screen, its picture %3 x %4")
            .arg(where.width()).arg(where.height()).arg(expected.width()).arg(expected.height());
    const QImage seen = screen.copy(where).convertToFormat(QImage::Format_RGB32);
    const QImage wanted = expected.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int y = 0; y < seen.height(); ++y) {
        for (int x = 0; x < seen.width(); ++x) {
            const QRgb a = seen.pixel(x, y);
            const QRgb b = wanted.pixel(x, y);
            differing += qAbs(qRed(a) - qRed(b)) > 8 || qAbs(qGreen(a) - qGreen(b)) > 8 || qAbs(qBlue(a) - qBlue(b)) > 8;
        }
    }
    const qint64 all = qint64(seen.width()) * seen.height();
    if (differing * 100 > all)
        return QStringLiteral("%1 of %2 pixels differ from the splash's own").arg(differing).arg(all);
    return {};
}

enum class Ending { Timer, Click, CtrlQ, AlertMeanwhile };

} // namespace

Q_DECLARE_METATYPE(Ending)

class SplashStackingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void inFrontUntilItGoes_data()
    {
        QTest::addColumn<bool>("windowManager");
        QTest::addColumn<Ending>("ending");
        QTest::newRow("Openbox, its timer") << true << Ending::Timer;
        QTest::newRow("Openbox, a click") << true << Ending::Click;
        QTest::newRow("Openbox, Ctrl+Q") << true << Ending::CtrlQ;
        QTest::newRow("Openbox, a window shown meanwhile") << true << Ending::AlertMeanwhile;
        QTest::newRow("no window manager, a click") << false << Ending::Click;
        QTest::newRow("no window manager, Ctrl+Q") << false << Ending::CtrlQ;
    }

    void inFrontUntilItGoes()
    {
        QFETCH(bool, windowManager);
        QFETCH(Ending, ending);
        PrivateDisplay display;
        QVERIFY2(display.start(windowManager ? PrivateDisplay::WithWindowManager : PrivateDisplay::WithoutWindowManager),
                 qPrintable(display.errorString()));
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = display.environment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/velantoris-no-server"));
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));

        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString picture = home.filePath(QStringLiteral("splash.png"));
        app.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start"), picture});
        const QDeadlineTimer started(120000);
        while (!app.canReadLine() && app.state() != QProcess::NotRunning && !started.hasExpired())
            app.waitForReadyRead(100);
        static const QRegularExpression named(QStringLiteral("^main (\\d+) splash (\\d+)"));
        const QRegularExpressionMatch ids = named.match(QString::fromLatin1(app.readLine()));
        QVERIFY2(ids.hasMatch(), "the application did not start");
        const quint64 main = ids.captured(1).toULongLong();
        const quint64 splash = ids.captured(2).toULongLong();
        const QImage ownPicture(picture);
        QVERIFY(!ownPicture.isNull());

        // Every look while the splash is up: it is in front of the main window, and (until a
        // window is shown meanwhile) the keyboard is the main window's.
        QStringList wrong;
        int looksUp = 0;
        bool keyboardMoves = false;
        const auto splashUp = [&] {
            if (!placementOf(display, splash).viewable)
                return false;
            ++looksUp;
            if (wrong.size() >= 4)
                return true; // enough to tell
            const Stacking s = windowManager ? stackingOf(display) : Stacking();
            const quint64 keyboard = keyboardWindow(display);
            // Up before and after the looks, it was up in between: it goes only once.
            if (!placementOf(display, splash).viewable)
                return false;
            if (windowManager) {
                if (!s.windows.contains(splash) || !s.above(splash, main))
                    wrong << QStringLiteral("look %1: the splash is not in front of the main window").arg(looksUp);
                if (!keyboardMoves && s.active != main)
                    wrong << QStringLiteral("look %1: the active window is not the main window").arg(looksUp);
            }
            if (!keyboardMoves && keyboard != main)
                wrong << QStringLiteral("look %1: the keyboard is not the main window's").arg(looksUp);
            return true;
        };
        const QDeadlineTimer shown(60000);
        while (!splashUp()) {
            QVERIFY2(!shown.hasExpired(), "the splash never came up");
            QThread::msleep(20);
        }
        // Its first paint may still be on its way.
        const Placement where = placementOf(display, splash);
        QString screen;
        const QDeadlineTimer painted(30000);
        while (!(screen = screenAgainst(display, where.geometry, ownPicture, home.path())).isEmpty() && !painted.hasExpired())
            QVERIFY(splashUp());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        QVERIFY2(screen.isEmpty(), qPrintable(screen));
        QVERIFY(splashUp());

        switch (ending) {
        case Ending::Timer:
            app.write("timer\n");
            break;
        case Ending::AlertMeanwhile:
            keyboardMoves = true;
            app.write("alert\n");
            break;
        case Ending::Click: {
            const QPoint at = where.geometry.topLeft() + QPoint(5, 5);
            bool ok = false;
            display.x(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                                                  QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}, &ok);
            QVERIFY(ok);
            break;
        }
        case Ending::CtrlQ: {
            bool ok = false;
            display.x(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+q")}, &ok);
            QVERIFY(ok);
            QVERIFY2(app.waitForFinished(60000), "Ctrl+Q did not quit");
            QCOMPARE(app.exitStatus(), QProcess::NormalExit);
            QCOMPARE(app.exitCode(), 0);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
            return;
        }
        }
        app.waitForBytesWritten(10000);

        const QDeadlineTimer gone(60000);
        while (splashUp()) {
            QVERIFY2(!gone.hasExpired(), "the splash did not go");
            QThread::msleep(20);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        QCOMPARE(app.state(), QProcess::Running);
        QVERIFY(placementOf(display, main).viewable);
        if (windowManager) {
            // The window shown meanwhile, else the main window, is in front and active.
            const Stacking s = stackingOf(display);
            const quint64 front = s.windows.value(s.windows.size() - 1);
            if (ending == Ending::AlertMeanwhile)
                QVERIFY2(front != main && front != splash, "the window shown meanwhile is not in front");
            else
                QCOMPARE(front, main);
            QTRY_COMPARE_WITH_TIMEOUT(stackingOf(display).active, front, 30000);
        } else {
            QCOMPARE(keyboardWindow(display), main);
        }
        app.kill();
        app.waitForFinished(30000);
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--start") == 0)
        return ProcessEnd::endProcess(startApplication(argc, argv, QString::fromLocal8Bit(argv[2])));
    QGuiApplication app(argc, argv);
    SplashStackingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SplashStackingTest.moc"
