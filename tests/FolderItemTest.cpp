// Files written whole: a write killed at any moment leaves the old or the new file, never
// a part, and the next write of the file clears the temporary copies killed ones left. A
// file the user may not write is not replaced; one written over itself is not changed
// before its first byte is written.
#include "platform/files/FolderItem.h"
#include "support/FilePermissions.h"
#include "support/SaveProbeRun.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace SaveProbeRun;

class FolderItemTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aKilledWriteLeavesAWholeFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("document") << QStringLiteral("document");
        QTest::newRow("preferences") << QStringLiteral("preferences");
    }
    void aKilledWriteLeavesAWholeFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess probe;
        probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/WriteLoopProbe"),
                    {dir.filePath(QStringLiteral("written.txt")), kind, QStringLiteral("200")});
        QVERIFY(probe.waitForFinished(240000));
        QCOMPARE(probe.exitCode(), 0);
        const QStringList counts = QString::fromLatin1(probe.readAllStandardOutput()).simplified().split(u' ');
        QCOMPARE(counts.size(), 6);
        QCOMPARE(counts.at(1).toInt(), 200); // whole
        QCOMPARE(counts.at(3).toInt(), 0);   // torn
        QCOMPARE(counts.at(5).toInt(), 0);   // leftovers after one more write
    }

    // Another instance writing the same file at the same moment: its temporary copy is not
    // a leftover, and both writes succeed.
    void aLiveWriteOfAnotherInstanceIsNoLeftover()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath(QStringLiteral("written.txt"));
        QFile live(dir.filePath(QStringLiteral(".written.txt.velantoris-save.AbCdEf")));
        QVERIFY(live.open(QIODevice::WriteOnly));
        QCOMPARE(::flock(live.handle(), LOCK_EX | LOCK_NB), 0);
        QFile killed(dir.filePath(QStringLiteral(".written.txt.velantoris-save.GhIjKl")));
        QVERIFY(killed.open(QIODevice::WriteOnly));
        killed.close();
        const FolderItem file(target);
        file.RemoveTemporaryLeftovers();
        QVERIFY(live.exists());
        QVERIFY(!killed.exists());
        live.close();
        file.RemoveTemporaryLeftovers();
        QVERIFY(!live.exists());
    }

    // A save caught in the middle, in another process: while it lives, a save of the same
    // file here is refused as the file in use, and touches nothing; once it is killed (-9),
    // the next save removes the copy it left, and nothing else, however close its name. A
    // name at the length limit works alike, its copy's name shortened.
    void copiesOfKilledSavesGoAtTheNextSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a short name") << QStringLiteral("doc.txt");
        QTest::newRow("a name at the length limit") << QString(251, u'n') + QStringLiteral(".txt");
    }
    void copiesOfKilledSavesGoAtTheNextSave()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath(name);
        QVERIFY(writeFile(target, "first"));
        const QStringList others{
            QStringLiteral("doc.txt.AbCdEf"),
            QStringLiteral("doc.txt.velantoris-save.AbCdEf"),
            QStringLiteral(".doc.txt.velantoris-save.AbCdE"),
            QStringLiteral(".doc.txt.velantoris-save.AbCdEfG"),
            QStringLiteral(".doc.txt.velantoris-save.AbC1Ef"),
            QStringLiteral(".doc.txt.velantoris-saveAbCdEf"),
            QStringLiteral(".doc.velantoris-save.AbCdEf"),
            QStringLiteral(".other.txt.velantoris-save.AbCdEf"),
        };
        for (const QString &other : others)
            QVERIFY(writeFile(dir.filePath(other), "someone else's"));
        // Entries of the exact form that are not files.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral(".doc.txt.velantoris-save.FolDer")));
        QVERIFY(QFile::link(target, dir.filePath(QStringLiteral(".doc.txt.velantoris-save.LinKed"))));
        const QStringList before = entriesOf(dir.path());

        QProcess probe;
        const auto killed = qScopeGuard([&probe] { killProbe(probe); });
        startProbe(probe, {target, QStringLiteral("300000"), QStringLiteral("stop-at-first-write")});
        QVERIFY2(stoppedAtFirstWrite(probe), "the save in the other process did not reach its first write");
        QStringList live = entriesOf(dir.path());
        for (const QString &entry : before)
            live.removeOne(entry);
        QCOMPARE(live.size(), 1);
        QVERIFY2(live.first().startsWith(u'.') && live.first().contains(QStringLiteral(".velantoris-save.")),
                 qPrintable(live.first()));
        QVERIFY(live.first().toUtf8().size() <= NAME_MAX);

        FolderItem file(target);
        QVERIFY(!file.WriteAll("second"));
        QCOMPARE(file.LastErrorCode, int(FolderItem::FileInUse));
        QCOMPARE(contents(target), QByteArray("first"));
        QCOMPARE(entriesOf(dir.path()), sorted(before + live));

        killProbe(probe);
        QCOMPARE(entriesOf(dir.path()), sorted(before + live));
        QVERIFY(file.WriteAll("third"));
        QCOMPARE(file.LastErrorCode, 0);
        QCOMPARE(contents(target), QByteArray("third"));
        QCOMPARE(entriesOf(dir.path()), before);
        for (const QString &other : others)
            QCOMPARE(contents(dir.filePath(other)), QByteArray("someone else's"));
    }

    // A file the user may not write (mode 0444) in a folder they may: the save is refused as
    // a write to it would be, and the file stays as it was, nothing left beside it. Run by a
    // user who is not root, for whom permissions hold.
    void aFileTheUserMayNotWriteIsNotReplaced_data()
    {
        QTest::addColumn<bool>("inPlaceFallback");
        QTest::newRow("a document") << true;
        QTest::newRow("the preferences file") << false;
    }
    void aFileTheUserMayNotWriteIsNotReplaced()
    {
        QFETCH(bool, inPlaceFallback);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const bool root = ::geteuid() == 0;
        const QString folder = dir.filePath(QStringLiteral("users"));
        QVERIFY(QDir().mkdir(folder));
        const QString target = folder + QStringLiteral("/read-only.txt");
        QVERIFY(writeFile(target, "kept as it is"));
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        if (root) {
            // The folder is the other user's, and the way to it open to them.
            QVERIFY(letOthersThrough(dir.path()));
            QVERIFY(run(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("nobody:nogroup"), folder}));
        }
        QProcess probe;
        QStringList arguments{target, QStringLiteral("100")};
        if (inPlaceFallback)
            arguments << QStringLiteral("in-place");
        startProbe(probe, arguments, root ? QStringLiteral("nobody") : QString());
        QVERIFY(probe.waitForFinished(60000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        QCOMPARE(probe.readAllStandardOutput().trimmed(), QByteArray("102"));
        QCOMPARE(contents(target), QByteArray("kept as it is"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0444));
        QCOMPARE(entriesOf(folder), QStringList{QStringLiteral("read-only.txt")});
    }

    // In a folder that refuses new files, a document is written over itself once the room
    // for the new text is reserved. The reservation changes nothing: a save stopped right
    // after it, then killed, leaves the old text exactly, with nothing added.
    void aSaveInPlaceStoppedAfterTheReservationChangesNothing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("read-only"));
        QVERIFY(QDir().mkdir(folder));
        const QString target = folder + QStringLiteral("/kept.txt");
        const QByteArray old = QByteArray("the old text\n").repeated(100);
        QVERIFY(writeFile(target, old));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const auto writable = qScopeGuard([&] {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        {
            FilePermissionsApply permissions;
            if (!FilePermissionsApply::hold(folder))
                QSKIP("File permissions do not hold for this user: nothing refuses the temporary file.");
        }
        QProcess probe;
        const auto killed = qScopeGuard([&probe] { killProbe(probe); });
        startProbe(probe, {target, QStringLiteral("400000"), QStringLiteral("in-place"),
                           QStringLiteral("stop-at-first-write")});
        QVERIFY2(stoppedAtFirstWrite(probe), "the save did not reach its first write");
        QCOMPARE(QFileInfo(target).size(), old.size());
        killProbe(probe);
        QCOMPARE(contents(target), old);
        QCOMPARE(entriesOf(folder), QStringList{QStringLiteral("kept.txt")});
    }

    // A file system that cannot reserve room (ext2): a document in a folder that refuses new
    // files is still written over itself when the free space the file system reports holds
    // the new text, and refused, unchanged, when it does not.
    void savingInPlaceWhereRoomCannotBeReserved_data()
    {
        QTest::addColumn<int>("newSize");
        QTest::addColumn<bool>("fits");
        QTest::newRow("room for it") << 600 * 1024 << true;
        QTest::newRow("no room for it") << 3 * 1024 * 1024 << false;
    }
    void savingInPlaceWhereRoomCannotBeReserved()
    {
        QFETCH(int, newSize);
        QFETCH(bool, fits);
        if (::geteuid() != 0)
            QSKIP("Mounting a file system image (ext2, without fallocate) needs root.");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Ext2Image ext2(dir.path(), 4 * 1024 * 1024, 1024);
        if (!ext2.mounted())
            QSKIP("The ext2 image could not be mounted (no loop device here?).");
        const QString mountPoint = ext2.mountPoint();
        const QString folder = mountPoint + QStringLiteral("/read-only");
        QVERIFY(QDir().mkdir(folder));
        const QString target = folder + QStringLiteral("/kept.txt");
        const QByteArray old = QByteArray("the old text\n").repeated(100);
        QVERIFY(writeFile(target, old));
        // About 2 MiB of the image taken by something else.
        QVERIFY(writeFile(mountPoint + QStringLiteral("/filler"), QByteArray(2 * 1024 * 1024, 'x')));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const QByteArray data = QByteArray("the new text\n").repeated(newSize / 13 + 1).left(newSize);
        FolderItem file(target);
        bool written = false;
        {
            FilePermissionsApply permissions;
            QVERIFY(FilePermissionsApply::hold(folder));
            written = file.WriteAll(data, true);
        }
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(written, fits);
        QCOMPARE(file.LastErrorCode, fits ? 0 : int(FolderItem::NotEnoughMemory));
        QCOMPARE(contents(target), fits ? data : old);
        QCOMPARE(entriesOf(folder), QStringList{QStringLiteral("kept.txt")});
    }
};

QTEST_GUILESS_MAIN(FolderItemTest)
#include "FolderItemTest.moc"
