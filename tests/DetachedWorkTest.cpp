// Work nobody waits for, and the end of the process. No library's exit-time clean-up may run
// while a thread of ours may still be inside a library, the thread's own clean-up included:
// a printer query still connecting as the application quit used to abort the process
// ("double free or corruption") when the print library's TLS set-up was torn down beneath
// it, and the print library closes its encrypted connection in a thread-local destructor,
// which can wait for a server that does not answer. Ended through ProcessEnd::endProcess,
// the process ends with its exit code and all its output, without that clean-up; and an
// exit() from another thread while a library's exit() runs its steps ends it too, should
// those steps never end.
#include "platform/system/DetachedWork.h"
#include "platform/system/ProcessEnd.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace {
constexpr int kExitCode = 7;
const char *const kCleanUpLine = "exit-time clean-up\n";
const char *const kMarkLine = "the thread's clean-up is over\n";
// The thread's own clean-up takes this long: far longer than the end of a process.
constexpr unsigned kThreadCleanUpUs = 500000;

// Unbuffered, so that lines written by two threads show in the order they were written.
void writeLine(const char *line)
{
    const ssize_t written = ::write(STDOUT_FILENO, line, std::strlen(line));
    (void)written;
}

void markTheExitTimeCleanUp()
{
    std::atexit([] { writeLine(kCleanUpLine); });
}

// Output of every kind, none of it ended by an end of line, so that output left unflushed
// shows: the standard output (buffered in a pipe), the standard error, a Qt message.
void writeOutput()
{
    std::fputs("ending", stdout);
    std::fputs("on stderr", stderr);
    qWarning("a Qt message");
}

bool waitFor(const std::atomic<bool> &flag)
{
    const QDeadlineTimer bound(10000);
    while (!flag.load() && !bound.hasExpired())
        QThread::msleep(5);
    return flag.load();
}

// The children.
int endWhileWorking()
{
    markTheExitTimeCleanUp();
    DetachedWork::start([] {
        std::mutex mutex;
        std::condition_variable never;
        std::unique_lock lock(mutex);
        never.wait(lock, [] { return false; });
    });
    writeOutput();
    return ProcessEnd::endProcess(kExitCode);
}

std::atomic<bool> workDone{false};

int endAfterWork()
{
    markTheExitTimeCleanUp();
    DetachedWork::start([] { workDone = true; });
    if (!waitFor(workDone))
        return 1;
    writeOutput();
    return ProcessEnd::endProcess(kExitCode);
}

// A clean-up that the thread runs as it ends: it says that it began, takes its time, then
// marks its end.
std::atomic<bool> threadCleanUpBegan{false};

void slowCleanUp()
{
    threadCleanUpBegan = true;
    ::usleep(kThreadCleanUpUs);
    writeLine(kMarkLine);
}

struct SlowCleanUp {
    ~SlowCleanUp() { slowCleanUp(); }
};

// The process ends once the work's thread has begun its own clean-up, of the kind asked
// for: a C++ thread_local's destructor, a pthread key's destructor (as C libraries keep
// their per-thread state), or what the work holds.
int endDuringTheThreadsCleanUp(const QByteArray &kind)
{
    markTheExitTimeCleanUp();
    if (kind == "thread_local") {
        DetachedWork::start([] {
            thread_local SlowCleanUp perThread;
            (void)perThread;
        });
    } else if (kind == "key") {
        static pthread_key_t key;
        if (pthread_key_create(&key, [](void *) { slowCleanUp(); }) != 0)
            return 1;
        DetachedWork::start([] { pthread_setspecific(key, &key); });
    } else if (kind == "held") {
        DetachedWork::start([held = std::make_shared<SlowCleanUp>()] { (void)held; });
    } else {
        return 1;
    }
    if (!waitFor(threadCleanUpBegan))
        return 1;
    writeOutput();
    return ProcessEnd::endProcess(kExitCode);
}
// A library's exit() whose steps never end (a wait without a deadline for the very thread
// that calls exit() in turn): that thread's exit() ends the process itself, with its code.
std::atomic<bool> stepsBegun{false};

int endWhileTheStepsHang()
{
    markTheExitTimeCleanUp();
    ProcessEnd::setLibraryExitSteps([] {
        stepsBegun = true;
        std::mutex mutex;
        std::condition_variable never;
        std::unique_lock lock(mutex);
        never.wait(lock, [] { return false; });
    });
    DetachedWork::start([] {
        if (!waitFor(stepsBegun))
            ::_exit(1);
        writeOutput();
        std::exit(kExitCode);
    });
    std::exit(kExitCode + 1);
}
} // namespace

class DetachedWorkTest : public QObject {
    Q_OBJECT

    // Runs the child and checks that it ended with its code and all its output; the
    // standard output is left in `output`.
    static void runChild(const QStringList &arguments, QByteArray &output)
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), arguments);
        QVERIFY2(child.waitForFinished(30000), "the child did not end");
        output = child.readAllStandardOutput();
        const QByteArray errors = child.readAllStandardError();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == kExitCode, output + errors);
        QVERIFY2(output.contains("ending"), output.constData());
        QVERIFY2(errors.contains("on stderr") && errors.contains("a Qt message"), errors.constData());
    }

private Q_SLOTS:
    // The process ends without the exit-time clean-up, whether work still runs or not: a
    // thread whose work is over may still be in its own clean-up, and the libraries' threads
    // are not ours to count.
    void theProcessEndsWithItsCodeAndOutput_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("work still running") << QStringLiteral("--end-while-working");
        QTest::newRow("work over") << QStringLiteral("--end-after-work");
    }

    void theProcessEndsWithItsCodeAndOutput()
    {
        QFETCH(QString, mode);
        QByteArray output;
        runChild({mode}, output);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(!output.contains(kCleanUpLine), output.constData());
    }

    // The work itself is over and the thread is ending: its own clean-up may still be
    // inside a library.
    void exitTimeCleanUpNeverRunsBeforeTheThreadsOwn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a C++ thread_local destructor") << QStringLiteral("thread_local");
        QTest::newRow("a pthread key destructor") << QStringLiteral("key");
        QTest::newRow("what the work holds") << QStringLiteral("held");
    }

    void exitTimeCleanUpNeverRunsBeforeTheThreadsOwn()
    {
        QFETCH(QString, kind);
        QByteArray output;
        runChild({QStringLiteral("--end-during-the-threads-clean-up"), kind}, output);
        if (QTest::currentTestFailed())
            return;
        const qsizetype cleanUp = output.indexOf(kCleanUpLine);
        const qsizetype mark = output.indexOf(kMarkLine);
        QVERIFY2(cleanUp < 0 || (mark >= 0 && mark < cleanUp), output.constData());
    }

    // An exit() from another thread while a library's exit() runs its steps waits for them
    // the time they may take, then ends the process with its own code, steps or not.
    void anotherThreadsExitEndsTheProcessPastTheSteps()
    {
        QElapsedTimer clock;
        clock.start();
        QByteArray output;
        runChild({QStringLiteral("--end-while-the-steps-hang")}, output);
        if (QTest::currentTestFailed())
            return;
        qInfo("ended after %lld ms", clock.elapsed());
        QVERIFY2(clock.elapsed() >= ProcessEnd::OtherExitWaitMs, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(!output.contains(kCleanUpLine), output.constData());
    }
};

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--end-while-working") == 0)
        return endWhileWorking();
    if (argc == 2 && qstrcmp(argv[1], "--end-after-work") == 0)
        return endAfterWork();
    if (argc == 3 && qstrcmp(argv[1], "--end-during-the-threads-clean-up") == 0)
        return endDuringTheThreadsCleanUp(argv[2]);
    if (argc == 2 && qstrcmp(argv[1], "--end-while-the-steps-hang") == 0)
        return endWhileTheStepsHang();
    QCoreApplication app(argc, argv);
    DetachedWorkTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "DetachedWorkTest.moc"
