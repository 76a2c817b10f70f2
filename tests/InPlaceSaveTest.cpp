// Documents written over themselves (a second hard link, a read-only folder), stopped in the
// middle by SaveFaultShim (killed at a given byte, or a full disk there) or by a disk too
// full for the rewrite, on the file systems that tear a rewrite each in its own way. At
// every moment the old or the new text is whole, in the file or in its backup copy (beside
// it, or under the home where its folder refuses new files), which no one may read who may
// not read the file; a save that fails has put the old text back and left nothing; the next
// save removes the copy a killed one left.
#include "support/SaveProbeRun.h"

#include <unistd.h>

using namespace SaveProbeRun;

namespace {
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;


} // namespace

class InPlaceSaveTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The file system (none: the test's own folder), the document's old and new sizes, the
    // fault and the byte of the writes to the file where it falls, the room left (-1: all),
    // and what the save says: "<killed>", or its error code.
    void aSaveOverItselfLeavesOneWholeVersion_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("mkfsOptions");
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::addColumn<bool>("fileAcl"); // one that shuts the file's group out
        QTest::addColumn<int>("oldSize");
        QTest::addColumn<int>("newSize");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("faultAt");
        QTest::addColumn<int>("room");
        QTest::addColumn<QByteArray>("said");
        const QString ext4 = QStringLiteral("ext4");
        const QString kill = QStringLiteral("kill");
        QTest::newRow("ext4, a second hard link, killed 3 MB into the write")
            << ext4 << QStringList() << false << false << 8000000 << 9000000 << kill << 3000000 << -1
            << QByteArray("<killed>");
        QTest::newRow("ext4, a second hard link, an ACL that shuts its group out, killed 3 MB into the write")
            << ext4 << QStringList() << false << true << 8000000 << 9000000 << kill << 3000000 << -1
            << QByteArray("<killed>");
        QTest::newRow("ext4, a second hard link, the disk full 3 MB into the write")
            << ext4 << QStringList() << false << false << 8000000 << 9000000 << QStringLiteral("enospc") << 3000000
            << -1 << QByteArray("103");
        QTest::newRow("ext2 with 1 KiB blocks, a second hard link, killed in the part past the old end")
            << QStringLiteral("ext2") << QStringList{QStringLiteral("-b"), QStringLiteral("1024")} << false << false
            << 4000000 << 6000000 << kill << 1000000 << -1 << QByteArray("<killed>");
        QTest::newRow("btrfs with 5 MB free, a second hard link of 8 MB")
            << QStringLiteral("btrfs") << QStringList{QStringLiteral("--mixed")} << false << false << 8388608
            << 8388608 << QString() << 0 << 5 * 1024 * 1024 << QByteArray("103");
        QTest::newRow("a read-only folder, killed 3 MB into the write")
            << QString() << QStringList() << true << false << 8000000 << 9000000 << kill << 3000000 << -1
            << QByteArray("<killed>");
    }
    void aSaveOverItselfLeavesOneWholeVersion()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, mkfsOptions);
        QFETCH(bool, readOnlyFolder);
        QFETCH(bool, fileAcl);
        QFETCH(int, oldSize);
        QFETCH(int, newSize);
        QFETCH(QString, fault);
        QFETCH(int, faultAt);
        QFETCH(int, room);
        QFETCH(QByteArray, said);
        if (::geteuid() != 0)
            QSKIP("Mounting a file system image and saving as another user need root.");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(letOthersThrough(dir.path()));
        std::optional<FileSystemImage> image;
        const QString base = folderOfKind(dir.path(), kind, mkfsOptions, image);
        if (base.isEmpty())
            QSKIP("The file system image could not be made or mounted (no loop device, no mkfs?).");
        // A folder of the group's, where the document's owner saves it: one whose folder
        // refuses new files, or one with a second name.
        const QString folder = base + QStringLiteral("/shared");
        const QString target = folder + QStringLiteral("/doc.txt");
        const QString link = folder + QStringLiteral("/doc-link.txt");
        const QByteArray old = oldText(oldSize);
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(writeFile(target, old));
        QVERIFY(run(QStringLiteral("chown"), {QStringLiteral("nobody:nogroup"), target}));
        QVERIFY(QFile::setPermissions(target,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        if (fileAcl
            && !run(QStringLiteral("setfacl"), {QStringLiteral("-m"), QStringLiteral("u:bin:r,g::-,m::r"), target}))
            QSKIP("This file system keeps no ACL.");
        QVERIFY(run(QStringLiteral("chown"), {QStringLiteral("root:nogroup"), folder}));
        const QString folderMode = readOnlyFolder ? QStringLiteral("0755") : QStringLiteral("2775");
        QVERIFY(run(QStringLiteral("chmod"), {folderMode, folder}));
        if (!readOnlyFolder)
            QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
        // A default ACL for another user on the folder, where the file system keeps one: a
        // copy made there must not let that user in.
        const bool defaultAcl = !readOnlyFolder
                                && run(QStringLiteral("setfacl"), {QStringLiteral("-d"), QStringLiteral("-m"),
                                                                   QStringLiteral("u:daemon:rw"), folder});
        const QString state = dir.filePath(QStringLiteral("state"));
        QVERIFY(QDir().mkdir(state));
        QVERIFY(run(QStringLiteral("chown"), {QStringLiteral("nobody:nogroup"), state}));
        const QString home = state + QStringLiteral("/velantoris/backups") + folder;
        if (room >= 0)
            QVERIFY(leaveFree(base, room));

        QProcessEnvironment environment = faultEnvironment(state, fault, target, faultAt);
        const QStringList arguments{target, QString::number(newSize), QStringLiteral("document")};
        QCOMPARE(probeResult(arguments, QStringLiteral("nobody"), QStringLiteral("nogroup"), environment), said);

        const QByteArray fresh = probeText(newSize);
        const QByteArray found = contents(target);
        const QStringList beside = backupsIn(folder, QStringLiteral("doc.txt"));
        const QStringList underHome = backupsIn(home, QStringLiteral("doc.txt"));
        bool whole = found == old || found == fresh;
        for (const QString &copy : beside + underHome) {
            const QByteArray kept = contents(copy);
            whole = whole || kept == old || kept == fresh;
            const std::optional<struct stat> st = statOf(copy);
            QVERIFY(st);
            QCOMPARE(st->st_uid, kNobody);
            // Beside the file: its group and mode, unless an ACL gives its group less; under
            // the home: this user's only.
            QCOMPARE(st->st_gid, kNoGroup);
            QCOMPARE(st->st_mode & 07777, mode_t(beside.contains(copy) && !fileAcl ? 0640 : 0600));
            if (defaultAcl)
                QVERIFY2(!aclOf(copy).contains("user:daemon"), aclOf(copy).constData());
        }
        qInfo("the file: %lld bytes, %s; copies beside it: %lld, under the home: %lld", qlonglong(found.size()),
              found == old ? "old" : found == fresh ? "new" : "torn", qlonglong(beside.size()),
              qlonglong(underHome.size()));
        QVERIFY2(whole, "neither the file nor a copy holds the old or the new text whole");
        if (said != "<killed>") {
            // A save that failed says so once the old text is back, nothing left.
            QCOMPARE(found, old);
            QCOMPARE(beside + underHome, QStringList());
            QVERIFY(!QFileInfo::exists(state + QStringLiteral("/velantoris")));
        }

        // The next save, with room, removes the copy a killed one left.
        QFile::remove(base + QStringLiteral("/filler"));
        environment = QProcessEnvironment();
        environment.insert(QStringLiteral("XDG_STATE_HOME"), state);
        QCOMPARE(probeResult(arguments, QStringLiteral("nobody"), QStringLiteral("nogroup"), environment),
                 QByteArray("0"));
        QCOMPARE(contents(target), fresh);
        if (!readOnlyFolder)
            QCOMPARE(contents(link), fresh);
        QCOMPARE(backupsIn(folder, QStringLiteral("doc.txt")), QStringList());
        QVERIFY(!QFileInfo::exists(state + QStringLiteral("/velantoris")));
    }
};

QTEST_GUILESS_MAIN(InPlaceSaveTest)
#include "InPlaceSaveTest.moc"
