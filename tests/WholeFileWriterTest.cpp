// Saves on a desktop shared with others, each made by SaveProbe as the user it names: a
// save in place on a file system that cannot reserve room refuses, before any byte is
// changed, a text that fits only in root's reserve; another user's file keeps its owner,
// group, hard links, ACL and extended attributes, and takes none from its folder; a save
// said done outlives a power cut, and so does the copy of the old text that a save over
// itself makes before its first write; where locks are not supported, a save leaves no
// copy behind.
#include "support/FilePermissions.h"
#include "support/SaveProbeRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace SaveProbeRun;

namespace {
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

std::optional<struct statvfs> fileSystemOf(const QString &path)
{
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(path).constData(), &fs) != 0)
        return std::nullopt;
    return fs;
}

// Takes the free blocks of the file system at folder, with a file of root's (root may use
// the reserve), until those that an ordinary user may use are at most `available`.
bool fillUntilAvailable(const QString &folder, fsblkcnt_t available)
{
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    for (;;) {
        const std::optional<struct statvfs> fs = fileSystemOf(folder);
        if (!fs)
            return false;
        if (fs->f_bavail <= available)
            return true;
        // Most of the way at once, then a block at a time (each may take a block of the
        // file's map as well).
        const fsblkcnt_t step = fs->f_bavail - available > 64 ? fs->f_bavail - available - 32 : 1;
        if (filler.write(QByteArray(qsizetype(step * fs->f_bsize), 'f')) < 0 || !filler.flush())
            return false;
    }
}

QByteArray xattrOf(const QString &path, const char *name)
{
    char value[256];
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
    return n < 0 ? QByteArray("<none>") : QByteArray(value, n);
}

// The content of each backup copy in folder, told by its name only loosely (hidden, with
// ".velantoris-backup." in it): what follows the mark is not this test's concern.
QList<QByteArray> backupCopiesIn(const QString &folder)
{
    QList<QByteArray> found;
    for (const QString &entry : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (entry.startsWith(u'.') && entry.contains(QStringLiteral(".velantoris-backup.")))
            found << contents(folder + u'/' + entry);
    }
    return found;
}
} // namespace

class WholeFileWriterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An ordinary user saves a document over itself (its folder refuses new files) on ext2,
    // which cannot reserve room: 1,600 characters more at the top of 5,000,000 bytes. With
    // only root's reserve free, the save fails and not one byte of the file has changed;
    // with room for this user, it is saved. A file with holes (blocks never written, read
    // as zeros) needs room for them too, even for a text of the same length.
    void aSaveInPlaceTakesOnlyWhatTheUserMayUse_data()
    {
        QTest::addColumn<int>("available"); // blocks this user may take
        QTest::addColumn<bool>("holes");
        QTest::addColumn<int>("added");
        QTest::addColumn<bool>("fits");
        QTest::newRow("only root's reserve free") << 0 << false << 1600 << false;
        QTest::newRow("room for this user") << 64 << false << 1600 << true;
        QTest::newRow("a file with holes, only root's reserve free") << 0 << true << 0 << false;
    }
    void aSaveInPlaceTakesOnlyWhatTheUserMayUse()
    {
        QFETCH(int, available);
        QFETCH(bool, holes);
        QFETCH(int, added);
        QFETCH(bool, fits);
        if (::geteuid() != 0)
            QSKIP("Mounting a file system image and saving as another user need root.");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(letOthersThrough(dir.path()));
        Ext2Image ext2(dir.path(), 8 * 1024 * 1024, 1024, {QStringLiteral("-m"), QStringLiteral("10")});
        if (!ext2.mounted())
            QSKIP("The ext2 image could not be mounted (no loop device here?).");
        const QString folder = ext2.mountPoint() + QStringLiteral("/documents");
        QVERIFY(QDir().mkdir(folder));
        const QString target = folder + QStringLiteral("/long.txt");
        QByteArray old = QByteArray("the old text\n").repeated(5000000 / 13 + 1).left(5000000);
        if (holes) {
            // Its first 64 KiB and its last line written, nothing between.
            old = old.left(65536) + QByteArray(old.size() - 65536 - 13, '\0') + old.right(13);
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(old.left(65536)) == 65536 && f.seek(old.size() - 13)
                    && f.write(old.right(13)) == 13);
        } else {
            QVERIFY(writeFile(target, old));
        }
        QVERIFY(run(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("nobody:nogroup"), folder}));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                  | QFileDevice::ExeOther));
        QVERIFY(fillUntilAvailable(ext2.mountPoint(), fsblkcnt_t(available)));
        const std::optional<struct statvfs> before = fileSystemOf(folder);
        QVERIFY(before);
        qInfo("free blocks %llu, available to the user %llu", qulonglong(before->f_bfree),
              qulonglong(before->f_bavail));
        QVERIFY(before->f_bfree > before->f_bavail + 8);
        if (!fits)
            QCOMPARE(before->f_bavail, fsblkcnt_t(0));

        const qsizetype newSize = old.size() + added;
        QCOMPARE(probeResult({target, QString::number(newSize), QStringLiteral("document")}, QStringLiteral("nobody")),
                 fits ? QByteArray("0") : QByteArray("103"));
        QVERIFY(contents(target) == (fits ? probeText(newSize) : old));
        QCOMPARE(entriesOf(folder), QStringList{QStringLiteral("long.txt")});
    }

    // A file of another user's (nobody), mode 0660, in a folder its group shares. Whoever
    // saves it, it keeps its owner, group and mode, every name it has shows the new text,
    // and its ACL and extended attributes stay, exactly: a default ACL of the folder, which
    // a new file there takes, does not reach it. Nothing is left beside it.
    void anotherUsersFileKeepsItsOwnerAndLinks_data()
    {
        QTest::addColumn<QString>("saver"); // empty: root
        QTest::addColumn<bool>("secondLink");
        QTest::addColumn<bool>("attributes");
        QTest::addColumn<bool>("defaultAcl"); // the folder's, for bin
        QTest::newRow("another user's file, saved by root") << QString() << false << false << false;
        QTest::newRow("another user's file, saved by a member of its group")
            << QStringLiteral("daemon") << false << false << false;
        QTest::newRow("a second hard link, saved by root") << QString() << true << false << false;
        QTest::newRow("a second hard link, saved by its owner") << QStringLiteral("nobody") << true << false << false;
        QTest::newRow("a second hard link, saved by a member of its group")
            << QStringLiteral("daemon") << true << false << false;
        QTest::newRow("an ACL and an extended attribute, saved by root") << QString() << false << true << false;
        QTest::newRow("an ACL and an extended attribute, saved by its owner")
            << QStringLiteral("nobody") << false << true << false;
        QTest::newRow("an ACL and an extended attribute, saved by a member of its group")
            << QStringLiteral("daemon") << false << true << false;
        QTest::newRow("no ACL, the folder's default ACL for another user, saved by its owner")
            << QStringLiteral("nobody") << false << false << true;
        QTest::newRow("no ACL, the folder's default ACL for another user, saved by root")
            << QString() << false << false << true;
        QTest::newRow("an ACL, the folder's default ACL for another user, saved by its owner")
            << QStringLiteral("nobody") << false << true << true;
    }
    void anotherUsersFileKeepsItsOwnerAndLinks()
    {
        QFETCH(QString, saver);
        QFETCH(bool, secondLink);
        QFETCH(bool, attributes);
        QFETCH(bool, defaultAcl);
        if (::geteuid() != 0)
            QSKIP("Giving a file to another user and saving as them need root.");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(letOthersThrough(dir.path()));
        const QString folder = dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(run(QStringLiteral("chown"), {QStringLiteral("root:nogroup"), folder}));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                  | QFileDevice::ExeGroup));
        const QString target = folder + QStringLiteral("/doc.txt");
        const QString link = folder + QStringLiteral("/doc-link.txt");
        QVERIFY(writeFile(target, QByteArray("the old text\n").repeated(100)));
        QVERIFY(run(QStringLiteral("chown"), {QStringLiteral("nobody:nogroup"), target}));
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ReadGroup | QFileDevice::WriteGroup));
        if (secondLink)
            QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
        if (attributes) {
            if (::setxattr(QFile::encodeName(target).constData(), "user.velantoris", "kept", 4, 0) != 0
                || !run(QStringLiteral("setfacl"), {QStringLiteral("-m"), QStringLiteral("u:daemon:rw-"), target}))
                QSKIP("This file system keeps no extended attributes or ACL.");
        }
        if (defaultAcl
            && !run(QStringLiteral("setfacl"),
                    {QStringLiteral("-d"), QStringLiteral("-m"), QStringLiteral("u:bin:rw"), folder}))
            QSKIP("This file system keeps no ACL.");
        const QByteArray acl = aclOf(target);
        const QStringList names = entriesOf(folder);

        const qsizetype newSize = 2000;
        QCOMPARE(probeResult({target, QString::number(newSize), QStringLiteral("document")}, saver),
                 QByteArray("0"));
        QCOMPARE(contents(target), probeText(newSize));
        if (secondLink)
            QCOMPARE(contents(link), probeText(newSize));
        const std::optional<struct stat> st = statOf(target);
        QVERIFY(st);
        QCOMPARE(st->st_uid, kNobody);
        QCOMPARE(st->st_gid, kNoGroup);
        QCOMPARE(st->st_mode & 07777, mode_t(0660));
        QCOMPARE(st->st_nlink, nlink_t(secondLink ? 2 : 1));
        QCOMPARE(aclOf(target), acl);
        if (attributes) {
            QVERIFY2(acl.contains("user:daemon:rw-"), acl.constData());
            QCOMPARE(xattrOf(target, "user.velantoris"), QByteArray("kept"));
        }
        QCOMPARE(entriesOf(folder), names);
    }

    // A save that said it was done stays done through a power cut right after it: the disk
    // as it is then (the image of an ext2 file system, copied before the system wrote
    // anything more back by itself) shows the new text under the file's name, whether the
    // save replaced a file or made a new one.
    void aSaveSaidDoneOutlivesAPowerCut_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("a file replaced") << true;
        QTest::newRow("a new file") << false;
    }
    void aSaveSaidDoneOutlivesAPowerCut()
    {
        QFETCH(bool, existing);
        if (::geteuid() != 0)
            QSKIP("Mounting a file system image needs root.");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Ext2Image ext2(dir.path(), 8 * 1024 * 1024, 1024);
        if (!ext2.mounted())
            QSKIP("The ext2 image could not be mounted (no loop device here?).");
        const QString folder = ext2.mountPoint() + QStringLiteral("/documents");
        QVERIFY(QDir().mkdir(folder));
        const QString target = folder + QStringLiteral("/doc.txt");
        if (existing)
            QVERIFY(writeFile(target, "the old text\n"));
        // What was there before the save is on the disk.
        QVERIFY(run(QStringLiteral("sync"), {QStringLiteral("-f"), folder}));
        QCOMPARE(probeResult({target, QStringLiteral("3000"), QStringLiteral("document")}), QByteArray("0"));
        const QString cut = dir.filePath(QStringLiteral("cut.img"));
        QVERIFY(QFile::copy(ext2.image(), cut));
        LoopMount after(cut, dir.filePath(QStringLiteral("after")), QStringLiteral("loop,ro"));
        QVERIFY(after.mounted());
        QCOMPARE(contents(after.mountPoint() + QStringLiteral("/documents/doc.txt")), probeText(3000));
    }

    // A document written over itself (a second hard link; or a folder that refuses new
    // files, the copy then under the home, here on the same file system) has the copy of
    // its old text on the disk before the first byte of the new one is written: the disk
    // as a power cut at that write leaves it holds the copy, whole. That disk is the image
    // copied while the save is stopped there, at once and with no sync, so that only what
    // the save synced is on it (the system writes back by itself only what has waited for
    // half a minute); ext4's journal is then replayed, as the next mount would.
    void aSaveOverItselfHasTheOldTextOnTheDiskBeforeItsFirstWrite_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("readOnlyFolder");
        const QString ext2 = QStringLiteral("ext2");
        const QString ext4 = QStringLiteral("ext4");
        QTest::newRow("ext2, a second hard link") << ext2 << false;
        QTest::newRow("ext4, a second hard link") << ext4 << false;
        QTest::newRow("ext2, a read-only folder") << ext2 << true;
        QTest::newRow("ext4, a read-only folder") << ext4 << true;
    }
    void aSaveOverItselfHasTheOldTextOnTheDiskBeforeItsFirstWrite()
    {
        QFETCH(QString, kind);
        QFETCH(bool, readOnlyFolder);
        if (::geteuid() != 0)
            QSKIP("Mounting a file system image needs root.");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        FileSystemImage image(dir.path(), kind, 8 * 1024 * 1024);
        if (!image.mounted())
            QSKIP("The file system image could not be made or mounted (no loop device, no mkfs?).");
        const QString folder = image.mountPoint() + QStringLiteral("/documents");
        const QString target = folder + QStringLiteral("/doc.txt");
        const QString state = image.mountPoint() + QStringLiteral("/state");
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(QDir().mkdir(state));
        const QByteArray old = QByteArray("the old text\n").repeated(3000);
        QVERIFY(writeFile(target, old));
        if (readOnlyFolder) {
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                      | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                      | QFileDevice::ExeOther));
            FilePermissionsApply permissions;
            if (!FilePermissionsApply::hold(folder))
                QSKIP("File permissions do not hold for this user: nothing refuses the temporary copy.");
        } else {
            QCOMPARE(::link(QFile::encodeName(target).constData(),
                            QFile::encodeName(folder + QStringLiteral("/doc-link.txt")).constData()),
                     0);
        }
        // What was there before the save is on the disk.
        QVERIFY(run(QStringLiteral("sync"), {QStringLiteral("-f"), image.mountPoint()}));

        // The probe stops at the first write of the new text's size: one of the old text's
        // size would stop it at the copy instead.
        const qsizetype newSize = old.size() + 4000;
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("XDG_STATE_HOME"), state);
        QProcess probe;
        const auto killed = qScopeGuard([&probe] { killProbe(probe); });
        startProbe(probe,
                   {target, QString::number(newSize),
                    readOnlyFolder ? QStringLiteral("in-place") : QStringLiteral("document"),
                    QStringLiteral("stop-at-first-write")},
                   QString(), QString(), environment);
        QVERIFY2(stoppedAtFirstWrite(probe), "the save did not reach its first write");
        const QString cut = dir.filePath(QStringLiteral("cut.img"));
        QVERIFY(QFile::copy(image.image(), cut));
        const QString copies = readOnlyFolder ? state + QStringLiteral("/velantoris/backups") + folder : folder;
        const QList<QByteArray> made = backupCopiesIn(copies);
        killProbe(probe);
        if (kind == QStringLiteral("ext4"))
            QVERIFY(run(QStringLiteral("e2fsck"), {QStringLiteral("-E"), QStringLiteral("journal_only"),
                                                   QStringLiteral("-y"), cut}));
        LoopMount after(cut, dir.filePath(QStringLiteral("after")), QStringLiteral("loop,ro"));
        QVERIFY(after.mounted());
        const QList<QByteArray> kept = backupCopiesIn(after.mountPoint() + copies.mid(image.mountPoint().size()));
        qInfo("copies of the old text: %lld made, %lld on the disk, %lld of them whole", qlonglong(made.size()),
              qlonglong(kept.size()), qlonglong(kept.count(old)));
        QVERIFY2(made.contains(old), "the save made no copy of the old text");
        QVERIFY2(kept.contains(old), "no whole copy of the old text is on the disk");
    }

    // Where a copy cannot be locked (flock fails with ENOLCK, as on a network home without
    // a lock daemon), saves still succeed, again and again, and leave no copy beside the
    // file.
    void whereLocksAreNotSupportedNoCopyIsLeft_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("a new file") << false;
        QTest::newRow("a file replaced") << true;
    }
    void whereLocksAreNotSupportedNoCopyIsLeft()
    {
        QFETCH(bool, existing);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath(QStringLiteral("doc.txt"));
        if (existing)
            QVERIFY(writeFile(target, "the old text\n"));
        QProcessEnvironment noLocks;
        noLocks.insert(QStringLiteral("LD_PRELOAD"), QCoreApplication::applicationDirPath()
                                                         + QStringLiteral("/libNoLockShim.so"));
        for (const int size : {3000, 5000, 4000}) {
            QCOMPARE(probeResult({target, QString::number(size), QStringLiteral("document")}, QString(),
                                 QString(), noLocks),
                     QByteArray("0"));
            QCOMPARE(contents(target), probeText(size));
            QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("doc.txt")});
        }
    }
};

QTEST_GUILESS_MAIN(WholeFileWriterTest)
#include "WholeFileWriterTest.moc"
