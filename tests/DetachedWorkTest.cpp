// Work nobody waits for, and the end of the process. A process that ends while such work
// still runs inside a library must not run the libraries' exit-time clean-up under it: a
// printer query still connecting as the application quit used to abort the process ("double
// free or corruption") when the print library's TLS set-up was torn down beneath it. Ended
// through returnFromMain, the process ends with its exit code and its output, skipping the
// clean-up only while work runs.
#include "platform/system/DetachedWork.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {
constexpr int kExitCode = 7;
const char *const kCleanUpLine = "exit-time clean-up";

bool waitUntilNoneRuns()
{
    const QDeadlineTimer bound(10000);
    while (DetachedWork::running() > 0 && !bound.hasExpired())
        QThread::msleep(5);
    return DetachedWork::running() == 0;
}

// The children. Each prints a line without its end of line last, so that output left
// unflushed shows.
int endWhileWorking()
{
    std::atexit([] { std::puts(kCleanUpLine); });
    DetachedWork::start([] {
        std::mutex mutex;
        std::condition_variable never;
        std::unique_lock lock(mutex);
        never.wait(lock, [] { return false; });
    });
    std::fputs("ending", stdout);
    return DetachedWork::returnFromMain(kExitCode);
}

int endAfterWork()
{
    std::atexit([] { std::puts(kCleanUpLine); });
    DetachedWork::start([] {});
    if (!waitUntilNoneRuns())
        return 1;
    std::fputs("ending", stdout);
    return DetachedWork::returnFromMain(kExitCode);
}
} // namespace

class DetachedWorkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theProcessEndsWithItsCodeAndOutput_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("cleanUpRuns");
        QTest::newRow("work still running: no clean-up") << QStringLiteral("--end-while-working") << false;
        QTest::newRow("work over: the usual end") << QStringLiteral("--end-after-work") << true;
    }

    void theProcessEndsWithItsCodeAndOutput()
    {
        QFETCH(QString, mode);
        QFETCH(bool, cleanUpRuns);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {mode});
        QVERIFY2(child.waitForFinished(30000), "the child did not end");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), kExitCode);
        const QByteArray output = child.readAllStandardOutput();
        QVERIFY2(output.startsWith("ending"), output.constData());
        QCOMPARE(output.contains(kCleanUpLine), cleanUpRuns);
    }

    // What the work holds goes while it still counts: a connection's answer released after
    // the count dropped could meet the clean-up all the same.
    void workCountsUntilWhatItHoldsIsGone()
    {
        struct Held {
            std::atomic<int> *seen;
            ~Held() { seen->store(DetachedWork::running()); }
        };
        std::atomic<int> seenAtRelease{-1};
        auto held = std::make_shared<Held>(Held{&seenAtRelease});
        DetachedWork::start([held = std::move(held)] {});
        QVERIFY(waitUntilNoneRuns());
        QCOMPARE(seenAtRelease.load(), 1);
    }
};

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--end-while-working") == 0)
        return endWhileWorking();
    if (argc == 2 && qstrcmp(argv[1], "--end-after-work") == 0)
        return endAfterWork();
    QCoreApplication app(argc, argv);
    DetachedWorkTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "DetachedWorkTest.moc"
