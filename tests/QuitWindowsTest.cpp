// Quitting while work of the application still runs on other threads: the query of a print
// server that never answers, and the signature check of an update of 1 GiB. The windows go
// at once on the quit, as its main loop ends and before the application ends; the process
// then ends without waiting for that work: within a second of the quit with the print
// server, and, with the update, in far less than the half of a whole check's time (timed
// after each run, under the load of the moment), nothing of the update left. Each run is a
// child process of this program (the print library reads the server's address once per
// process), which reports when each window was hidden, counted from the quit, and when its
// main loop ended.
#include "app/App.h"
#include "app/StartUp.h"
#include "platform/system/ProcessEnd.h"
#include "platform/updater/SUUpdaterMBS.h"
#include "support/BigUpdate.h"
#include "support/MessageBoxRecorder.h"
#include "support/RepeatedStall.h"
#include "support/SilentLocalServer.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

// The windows go at once on a quit: later than this counts when it comes back, at most of
// the quits of a case.
constexpr qint64 kHiddenBoundMs = 200;
// After the quit the process ends within this, with the print server: more than one run in
// twenty over it fails (one run on a busy machine may be held up by anything; a wait for
// the server holds up every run). With the update the bound is half a whole check's time.
constexpr qint64 kQuitBoundMs = 1000;
// A run still there this long after its quit hangs.
constexpr int kHangMs = 10000;
constexpr qint64 kUpdateBytes = qint64(1024) * 1024 * 1024;

void report(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

// Reports each window hidden after the quit, with the time since the quit.
class HideWatch : public QObject {
public:
    void quitNow()
    {
        QByteArrayList shown;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                shown.append(name(w));
        report("quit " + shown.join(' '));
        m_clock.start();
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(object);
        if (event->type() == QEvent::Hide && m_clock.isValid() && widget && widget->isWindow())
            report("hidden " + name(widget) + ' ' + QByteArray::number(m_clock.elapsed()));
        return false;
    }

private:
    static QByteArray name(QWidget *w)
    {
        const QString n = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        return n.toUtf8().replace(' ', '_');
    }
    QElapsedTimer m_clock;
};

// The child: starts the application and quits at the moment the parent asks ("print") or
// as soon as the update framework checks the signature of the update ("update").
int child(int argc, char **argv, const QString &mode, const QString &bundle)
{
    Velantoris::App app(argc, argv);
    MessageBoxRecorder boxes;
    HideWatch watch;
    app.installEventFilter(&watch);
    const auto quit = [&] {
        watch.quitNow();
        app.QuitRequested();
    };
    if (mode == u"update")
        SUUpdaterMBS::setExecutableFolderForTesting(bundle);
    Velantoris::StartUpRoutine(app);
    app.Event_Open();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    if (mode == u"print") {
        QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
            char line[16] = {};
            if (::read(STDIN_FILENO, line, sizeof line - 1) > 0) {
                input.setEnabled(false);
                quit();
            }
        });
        report("ready");
    } else {
        input.setEnabled(false);
        whenCheckingTheUpdate(&app, quit);
    }
    const int code = app.exec();
    // What the application waits for as it ends comes after this.
    report("loop-ended");
    return code;
}

} // namespace

class QuitWindowsTest : public QObject {
    Q_OBJECT

private:
    SilentLocalServer silent;

    // Starts the child, quits it and checks how it ended; adds when its windows were all
    // hidden, and when the process was gone, in ms after the quit.
    void quitOnce(const QString &mode, const QProcessEnvironment &env, const QString &bundle, QList<qint64> &latest,
                  QList<qint64> &ends)
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        QStringList shown;
        QHash<QString, qint64> hidden;
        QStringList hiddenAfterTheLoop;
        bool loopEnded = false;
        QElapsedTimer sinceQuit;
        connect(&process, &QProcess::readyReadStandardOutput, this, [&] {
            while (process.canReadLine()) {
                const QStringList words = QString::fromUtf8(process.readLine()).trimmed().split(u' ');
                if (words.first() == u"quit") {
                    sinceQuit.start();
                    shown = words.mid(1);
                } else if (words.first() == u"hidden" && words.size() == 3) {
                    hidden.insert(words[1], words[2].toLongLong());
                    if (loopEnded)
                        hiddenAfterTheLoop.append(words[1]);
                } else if (words.first() == u"loop-ended") {
                    loopEnded = true;
                }
            }
        });
        silent.release();
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, bundle});
        if (mode == u"print") {
            // Quit once the print server's query is waiting for an answer.
            QTRY_VERIFY_WITH_TIMEOUT(!silent.held().isEmpty(), 30000);
            process.write("quit\n");
        }
        // A watchdog: the download of the update takes seconds; what comes after the quit,
        // at most the bound.
        const bool ended = QTest::qWaitFor(
            [&] {
                return process.state() == QProcess::NotRunning
                    || (sinceQuit.isValid() && sinceQuit.elapsed() > kHangMs);
            },
            120000);
        const qint64 endMs = sinceQuit.isValid() ? sinceQuit.elapsed() : -1;
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(ended && sinceQuit.isValid(), qPrintable(QStringLiteral("the application did not quit; its log:\n") + err));
        QVERIFY2(endMs <= kHangMs, qPrintable(QStringLiteral("still running %1 ms after the quit").arg(endMs)));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);

        QVERIFY2(shown.contains(QStringLiteral("Velantoris::MW")), qPrintable(shown.join(u' ')));
        qint64 hiddenAll = 0;
        for (const QString &window : std::as_const(shown)) {
            QVERIFY2(hidden.contains(window), qPrintable(window + QStringLiteral(" was never hidden")));
            hiddenAll = std::max(hiddenAll, hidden.value(window));
        }
        qInfo("windows shown at the quit: %s; all hidden %lld ms after the quit, the process gone after %lld ms",
              qPrintable(shown.join(QStringLiteral(", "))), hiddenAll, endMs);
        // Hidden as the main loop ends, before what the application then waits for.
        QVERIFY(loopEnded);
        QVERIFY2(hiddenAfterTheLoop.isEmpty(), qPrintable(hiddenAfterTheLoop.join(u' ')));
        latest.append(hiddenAll);
        ends.append(endMs);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(silent.start()); }

    void windowsGoAtOnce_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("runs");
        QTest::newRow("a print server that never answers") << "print" << 20;
        // Each run downloads the update again: seconds a run.
        QTest::newRow("the signature check of a 1 GiB update") << "update" << 10;
    }

    void windowsGoAtOnce()
    {
        QFETCH(QString, mode);
        QFETCH(int, runs);
        const QString none = silent.absentServerName();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), mode == u"print" ? silent.fullServerName() : none);
        env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + none);
        // Where the update is downloaded to, and where nothing of it may stay.
        QTemporaryDir cache;
        QVERIFY(cache.isValid());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());

        std::optional<BigUpdate> update;
        if (mode == u"update") {
            update.emplace(kUpdateBytes);
            QVERIFY(update->isReady());
        }
        const QString bundle = update ? update->bundleFolder() : QString();

        QList<qint64> latest;
        QList<qint64> ends;
        QList<qint64> bounds;
        for (int run = 0; run < runs; ++run) {
            quitOnce(mode, env, bundle, latest, ends);
            if (QTest::currentTestFailed())
                return;
            if (update) {
                const qint64 checkMs = update->fullCheckMs();
                QVERIFY2(checkMs > 0, "the update's check could not be timed");
                bounds.append(checkMs / 2);
            } else {
                bounds.append(kQuitBoundMs);
            }
            // The downloads' folder in the cache (beside the caches of Qt's and the system's
            // libraries) is left empty.
            QDirIterator left(cache.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (left.hasNext()) {
                const QString file = left.next();
                QVERIFY2(!file.contains(QLatin1String("/Updates/")), qPrintable(file + QStringLiteral(" was left")));
            }
        }
        qInfo("the process gone after %s ms, bounds %s ms", qPrintable(RepeatedStall::list(ends)),
              qPrintable(RepeatedStall::list(bounds)));
        QVERIFY2(!RepeatedStall::overTooOften(ends, bounds),
                 qPrintable(QStringLiteral("%1 of %2 runs over their bound")
                                .arg(RepeatedStall::countOver(ends, bounds))
                                .arg(ends.size())));
        // A wait before the windows go would come back at every quit; a pause of the
        // machine at one quit does not count.
        qInfo("all windows hidden after %s ms", qPrintable(RepeatedStall::list(latest)));
        QVERIFY2(!RepeatedStall::repeats(latest, kHiddenBoundMs), qPrintable(RepeatedStall::list(latest)));
    }
};

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0) {
        int one = 1;
        return ProcessEnd::endProcess(
            child(one, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])));
    }
    QCoreApplication app(argc, argv);
    QuitWindowsTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "QuitWindowsTest.moc"
