// Documents written over themselves (a second hard link) on a disk without room for the new
// text: the save is refused with the file and the free space as they were, as root and as
// another user, on the file systems that take room each in their own way (ext4 and xfs
// reserve, and may reserve part of it before they refuse; ext2 cannot reserve; btrfs writes
// every block anew and counts its last writes late), the file's times as they were. Where a write fails part-way and the old text cannot be put back
// (a disk that stays full), the save names the copy that holds it whole, and the next save
// removes that copy.
#include "support/SharedDocument.h"

using namespace SaveProbeRun;

namespace {
// What a refused save may cost: a few blocks of the file system's own.
constexpr qint64 kFewBlocks = 256 * 1024;
} // namespace

class SaveRoomTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The file system and its size, who saves (empty: root), the document's old and new
    // sizes, the room left, the fault (SaveFaultShim's, at 3 MB into the write), the kernel's
    // copy from file to file refused, and what the save says: its error code, then "kept"
    // when it names a copy.
    void aSaveShortOfRoomLeavesTheDiskAsItFoundIt_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("mkfsOptions");
        QTest::addColumn<int>("imageMB");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("oldSize");
        QTest::addColumn<int>("newSize");
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("noKernelCopy");
        QTest::addColumn<QByteArray>("said");
        const QString ext2 = QStringLiteral("ext2");
        const QString ext4 = QStringLiteral("ext4");
        const QString xfs = QStringLiteral("xfs");
        const QString btrfs = QStringLiteral("btrfs");
        const QStringList noReserve{QStringLiteral("-m"), QStringLiteral("0")};
        for (const QString &user : {QString(), QStringLiteral("nobody")}) {
            const QString who = user.isEmpty() ? QStringLiteral("root") : user;
            QTest::addRow("%s: ext4 without reserve, 4 MB more than its 3 MB of room: refused", qPrintable(who))
                << ext4 << noReserve << 48 << user << 3900000 << 7900000 << 3000000 << QString() << false
                << QByteArray("103");
            // ext2 cannot reserve, and xfs refuses a reservation short of room: both stamp the
            // file as changed all the same.
            QTest::addRow("%s: ext2 without reserve, 4 MB more than its 3 MB of room: refused", qPrintable(who))
                << ext2 << noReserve << 48 << user << 3900000 << 7900000 << 3000000 << QString() << false
                << QByteArray("103");
            QTest::addRow("%s: xfs, 4 MB more than its 3 MB of room: refused", qPrintable(who))
                << xfs << QStringList() << 300 << user << 3900000 << 7900000 << 3000000 << QString() << false
                << QByteArray("103");
            QTest::addRow("%s: ext4, the write failing once 3 MB in: the old text put back", qPrintable(who))
                << ext4 << noReserve << 48 << user << 8000000 << 9000000 << -1 << QStringLiteral("enospc") << false
                << QByteArray("103");
            QTest::addRow("%s: btrfs, 8 MB more than its 12 MB of room: refused", qPrintable(who))
                << btrfs << QStringList() << 256 << user << 8000000 << 16000000 << 12000000 << QString() << false
                << QByteArray("103");
            QTest::addRow("%s: btrfs, 12 MB of room, an 8 MB copy and an 8 MB rewrite: refused", qPrintable(who))
                << btrfs << QStringList() << 256 << user << 8000000 << 8000000 << 12000000 << QString() << true
                << QByteArray("103");
            QTest::addRow("%s: btrfs, 12 MB of room, a copy sharing the file's blocks and an 8 MB rewrite: saved",
                          qPrintable(who))
                << btrfs << QStringList() << 256 << user << 8000000 << 8000000 << 12000000 << QString() << false
                << QByteArray("0");
            QTest::addRow("%s: ext4, the disk staying full 3 MB into the write: the copy named", qPrintable(who))
                << ext4 << noReserve << 48 << user << 8000000 << 9000000 << -1 << QStringLiteral("full") << false
                << QByteArray("103 kept");
        }
    }
    void aSaveShortOfRoomLeavesTheDiskAsItFoundIt()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, mkfsOptions);
        QFETCH(int, imageMB);
        QFETCH(QString, user);
        QFETCH(int, oldSize);
        QFETCH(int, newSize);
        QFETCH(int, room);
        QFETCH(QString, fault);
        QFETCH(bool, noKernelCopy);
        QFETCH(QByteArray, said);
        if (::geteuid() != 0)
            QSKIP("Mounting a file system image and saving as another user need root.");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(letOthersThrough(dir.path()));
        FileSystemImage image(dir.path(), kind, qint64(imageMB) * 1024 * 1024, mkfsOptions);
        if (!image.mounted())
            QSKIP("The file system image could not be made or mounted (no loop device, no mkfs?).");
        SharedDocument doc;
        QVERIFY(doc.make(image.mountPoint(), oldText(oldSize), false));
        const QString state = stateFolderFor(dir.path(), user);
        QVERIFY(!state.isEmpty());
        const QString home = homeCopiesFolder(state, doc.folder);
        if (room >= 0)
            QVERIFY(leaveFree(image.mountPoint(), room));

        QProcessEnvironment environment = faultEnvironment(state, fault, doc.path, 3000000);
        if (noKernelCopy)
            environment.insert(QStringLiteral("SAVE_NO_KERNEL_COPY"), QStringLiteral("1"));
        const qint64 freeBefore = freeSpaceOf(image.mountPoint());
        const std::optional<struct stat> before = statOf(doc.path);
        QVERIFY(before);
        const QStringList arguments{doc.path, QString::number(newSize), QStringLiteral("document")};
        const QList<QByteArray> lines = probeResult(arguments, user, QStringLiteral("nogroup"), environment).split('\n');
        const qint64 freeAfter = freeSpaceOf(image.mountPoint());
        const QByteArray found = contents(doc.path);
        const QStringList left = saveCopiesIn(doc.folder) + saveCopiesIn(home);
        qInfo("said %s; the file: %s; copies left: %lld; free space %lld KiB before, %lld KiB after",
              lines.join(" | ").constData(),
              found == doc.text ? "old" : found == probeText(newSize) ? "new" : "torn", qlonglong(left.size()),
              freeBefore / 1024, freeAfter / 1024);
        QCOMPARE(lines.first() + (lines.size() > 1 ? QByteArray(" kept") : QByteArray()), said);
        if (said == "0") {
            QCOMPARE(found, probeText(newSize));
            QCOMPARE(contents(doc.link), probeText(newSize));
            QCOMPARE(left, QStringList());
        } else if (said == "103") {
            QCOMPARE(found, doc.text);
            QCOMPARE(left, QStringList());
            // Untouched: its modification time as it was; and where the room was found short
            // before anything was written, not even stamped as changed (a change time cannot
            // be set back).
            const std::optional<struct stat> after = statOf(doc.path);
            QVERIFY(after);
            qInfo("modification time %s, change time %s",
                  after->st_mtim.tv_sec == before->st_mtim.tv_sec && after->st_mtim.tv_nsec == before->st_mtim.tv_nsec
                      ? "kept" : "moved",
                  after->st_ctim.tv_sec == before->st_ctim.tv_sec && after->st_ctim.tv_nsec == before->st_ctim.tv_nsec
                      ? "kept" : "moved");
            QCOMPARE(after->st_mtim.tv_sec, before->st_mtim.tv_sec);
            QCOMPARE(after->st_mtim.tv_nsec, before->st_mtim.tv_nsec);
            if (fault.isEmpty()) {
                QCOMPARE(after->st_ctim.tv_sec, before->st_ctim.tv_sec);
                QCOMPARE(after->st_ctim.tv_nsec, before->st_ctim.tv_nsec);
            }
            QVERIFY2(freeBefore - freeAfter <= kFewBlocks,
                     qPrintable(QStringLiteral("%1 KiB of free space gone").arg((freeBefore - freeAfter) / 1024)));
        } else {
            // Torn, and the copy named holds the old text whole; the next save removes it.
            const QString kept = QFile::decodeName(lines.at(1).mid(5));
            QVERIFY(found != doc.text);
            QCOMPARE(left, QStringList{kept});
            QCOMPARE(contents(kept), doc.text);
            environment.remove(QStringLiteral("SAVE_FAULT"));
            QCOMPARE(probeResult(arguments, user, QStringLiteral("nogroup"), environment), QByteArray("0"));
            QCOMPARE(contents(doc.path), probeText(newSize));
            QCOMPARE(saveCopiesIn(doc.folder) + saveCopiesIn(home), QStringList());
        }
    }
};

QTEST_GUILESS_MAIN(SaveRoomTest)
#include "SaveRoomTest.moc"
