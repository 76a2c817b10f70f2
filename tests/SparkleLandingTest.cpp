// A verified update handed to the user, and taken back when the user cancels: whether the
// cancel comes before the file has its name in the folder or after, nothing stays there. A
// copy to another file system has the update's name only once it is whole.
#include "platform/sparkle/UpdateFileLanding.h"

#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace SparkleFramework;

class SparkleLandingTest : public QObject
{
    Q_OBJECT
private slots:
    void cancelledLandingLeavesNothing_data()
    {
        QTest::addColumn<bool>("cancelFirst");
        QTest::newRow("cancelled before the file has its name") << true;
        QTest::newRow("cancelled once it has landed") << false;
    }
    void cancelledLandingLeavesNothing()
    {
        QFETCH(bool, cancelFirst);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString source = dir.filePath(QStringLiteral("update.part"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("signed bytes");
        file.close();
        const QString folder = dir.filePath(QStringLiteral("Downloads"));

        LandingControl control;
        if (cancelFirst)
            control.cancel();
        const Landing landing = landInFolder(source, folder, QStringLiteral("Velantoris-1.1.tar.gz"), &control);
        QCOMPARE(landing.cancelled, cancelFirst);
        if (!cancelFirst) {
            QVERIFY2(landing.error.isEmpty(), qPrintable(landing.error));
            QVERIFY(QFileInfo::exists(landing.path));
            control.cancel();
        }
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Where the Downloads folder is on another file system than the download, the update is
    // copied: a copy cut short (the process ended in its middle) never stands under the
    // update's name, even after the process's end, and a whole one takes it. The copy is held
    // after 16 MB by a source that is a pipe (in memory, /dev/shm), so that it is caught in
    // its middle every time.
    void aCopyHasTheUpdatesNameOnlyWhole_data()
    {
        QTest::addColumn<bool>("cutShort");
        QTest::newRow("the process ended in the middle of the copy") << true;
        QTest::newRow("the copy made whole") << false;
    }
    void aCopyHasTheUpdatesNameOnlyWhole()
    {
        QFETCH(bool, cutShort);
        QTemporaryDir memory(QStringLiteral("/dev/shm/SparkleLandingTest-XXXXXX"));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        struct stat inMemory, onDisk;
        if (!memory.isValid() || ::stat(QFile::encodeName(memory.path()).constData(), &inMemory) != 0
            || ::stat(QFile::encodeName(dir.path()).constData(), &onDisk) != 0 || inMemory.st_dev == onDisk.st_dev)
            QSKIP("No file system in memory apart from the temporary folder's (/dev/shm).");
        const QString source = memory.filePath(QStringLiteral("update.part"));
        QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
        const QString folder = dir.filePath(QStringLiteral("Downloads"));
        QVERIFY(QDir().mkpath(folder));
        const QString name = QStringLiteral("Velantoris-1.1.tar.gz");

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const Landing landing = landInFolder(source, folder, name);
            ::_exit(landing.error.isEmpty() ? 0 : 1);
        }
        const auto reaped = qScopeGuard([child] {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        });
        const int pipe = ::open(QFile::encodeName(source).constData(), O_WRONLY | O_CLOEXEC);
        QVERIFY(pipe >= 0);
        const QByteArray block(1 << 20, 'u');
        for (int i = 0; i < 16; ++i)
            QCOMPARE(::write(pipe, block.constData(), size_t(block.size())), ssize_t(block.size()));
        // The copy holds what was written once the pipe is empty again.
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            int queued = -1;
            return ::ioctl(pipe, FIONREAD, &queued) == 0 && queued == 0;
        }(), 30000);
        const QStringList shown = QDir(folder).entryList(QDir::Files);
        const QStringList hidden = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        if (cutShort) {
            ::close(pipe);
            ::kill(child, SIGKILL);
            QVERIFY2(shown.isEmpty(), qPrintable(QStringLiteral("under a name in the middle of the copy: ") + shown.join(u' ')));
            // Unnamed where the system allows (O_TMPFILE): nothing at all; else hidden.
            for (const QString &entry : hidden)
                QVERIFY2(entry.startsWith(u'.' + name + u'.'), qPrintable(entry));
            QCOMPARE(::waitpid(child, nullptr, 0), child);
            QVERIFY2(QDir(folder).entryList(QDir::Files).isEmpty(), "a cut-short copy under a name after the end");
            return;
        }
        QCOMPARE(::write(pipe, "end", 3), ssize_t(3));
        ::close(pipe);
        int status = -1;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        QFile landed(QDir(folder).filePath(name));
        QCOMPARE(landed.size(), qint64(16 * block.size() + 3));
    }
};

QTEST_GUILESS_MAIN(SparkleLandingTest)
#include "SparkleLandingTest.moc"
