// The copies of a document written over itself that killed saves leave: an unfinished one
// (killed while the copy was written) holds nothing and goes at the next save of that file,
// before it takes the room that save needs; a whole one goes with the next successful save
// of that file through any of its names in that folder, beside it or under the home, and
// never with a save of another file, however alike their names. As root and as another
// user.
#include "support/SharedDocument.h"

using namespace SaveProbeRun;

namespace {
// Two names that share their first 235 bytes, longer than a copy's name leaves room for.
const QString kLongName = QString(235, u'd') + QStringLiteral("-first.txt");
const QString kLongOther = QString(235, u'd') + QStringLiteral("-other.txt");
} // namespace

class SaveCopiesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The file system (none: a folder of the test's own), who saves (empty: root), a folder
    // that refuses new files, the document's name, its sizes, the room left (-1: all), where
    // the first save is killed ("copy": 2.5 MB into its copy; "file": 1 MB into the new
    // text) and what the next save goes through: "same" name, the "link" beside it, or an
    // "other" document whose name shares the document's first bytes.
    void aSaveRemovesItsOwnFilesCopiesOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("mkfsOptions");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("oldSize");
        QTest::addColumn<int>("newSize");
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("killedIn");
        QTest::addColumn<QString>("next");
        const QString doc = QStringLiteral("doc.txt");
        for (const QString &user : {QString(), QStringLiteral("nobody")}) {
            const QString who = user.isEmpty() ? QStringLiteral("root") : user;
            QTest::addRow("%s: ext2 with 1 KiB blocks nearly full, killed in its copy; the next save has room",
                          qPrintable(who))
                << QStringLiteral("ext2")
                << QStringList{QStringLiteral("-b"), QStringLiteral("1024"), QStringLiteral("-m"), QStringLiteral("0")} << user
                << false << doc << 4000000 << 5000000 << 3000000 << QStringLiteral("copy") << QStringLiteral("same");
            QTest::addRow("%s: killed in the new text; then saved through its other name", qPrintable(who))
                << QString() << QStringList() << user << false << doc << 2000000 << 2500000 << -1
                << QStringLiteral("file") << QStringLiteral("link");
            // Root's folder refuses nobody: its copy goes beside.
            if (!user.isEmpty())
                QTest::addRow("%s: a folder that refuses new files, its copy under the home; then saved through "
                              "its other name",
                              qPrintable(who))
                    << QString() << QStringList() << user << true << doc << 2000000 << 2500000 << -1
                    << QStringLiteral("file") << QStringLiteral("link");
            QTest::addRow("%s: killed in the new text; then another document of a name alike saved",
                          qPrintable(who))
                << QString() << QStringList() << user << false << kLongName << 2000000 << 2500000 << -1
                << QStringLiteral("file") << QStringLiteral("other");
            // ext4 gives the torn file's inode number to the next new file at once.
            QTest::addRow("%s: ext4, killed in the new text; the file removed, a new one taking its inode saved",
                          qPrintable(who))
                << QStringLiteral("ext4") << QStringList() << user << false << doc << 2000000 << 2500000 << -1
                << QStringLiteral("file") << QStringLiteral("reused");
        }
    }
    void aSaveRemovesItsOwnFilesCopiesOnly()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, mkfsOptions);
        QFETCH(QString, user);
        QFETCH(bool, readOnlyFolder);
        QFETCH(QString, name);
        QFETCH(int, oldSize);
        QFETCH(int, newSize);
        QFETCH(int, room);
        QFETCH(QString, killedIn);
        QFETCH(QString, next);
        if (::geteuid() != 0)
            QSKIP("Mounting a file system image and saving as another user need root.");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(letOthersThrough(dir.path()));
        std::optional<FileSystemImage> image;
        const QString base = folderOfKind(dir.path(), kind, mkfsOptions, image);
        if (base.isEmpty())
            QSKIP("The file system image could not be made or mounted (no loop device, no mkfs?).");
        SharedDocument doc;
        QVERIFY(doc.make(base, oldText(oldSize), readOnlyFolder, name));
        SharedDocument other;
        if (next == QStringLiteral("other"))
            QVERIFY(other.make(base, "another text\n", readOnlyFolder, kLongOther));
        const QString state = stateFolderFor(dir.path(), user);
        QVERIFY(!state.isEmpty());
        const QString home = homeCopiesFolder(state, doc.folder);
        if (room >= 0)
            QVERIFY(leaveFree(base, room));
        const auto copiesLeft = [&] { return saveCopiesIn(doc.folder) + saveCopiesIn(home); };
        const QString how = QStringLiteral("document");

        QProcessEnvironment environment = faultEnvironment(state, QStringLiteral("kill"), doc.path,
                                                           killedIn == QStringLiteral("copy") ? 2500000 : 1000000);
        environment.insert(QStringLiteral("SAVE_FAULT_IN"), killedIn);
        QCOMPARE(probeResult({doc.path, QString::number(newSize), how}, user, QStringLiteral("nogroup"), environment),
                 QByteArray("<killed>"));
        const QStringList killed = copiesLeft();
        QStringList whole;
        for (const QString &copy : killed) {
            if (copy.contains(QStringLiteral(".velantoris-backup.")))
                whole << copy;
        }
        qInfo("after the kill: %lld copies, %lld of them whole; the file %s", qlonglong(killed.size()),
              qlonglong(whole.size()), contents(doc.path) == doc.text ? "whole" : "torn");
        QCOMPARE(killed.size(), 1);
        if (killedIn == QStringLiteral("copy")) {
            // Only a copy that is whole takes a whole copy's name.
            QCOMPARE(whole, QStringList());
            QCOMPARE(contents(doc.path), doc.text);
        } else {
            QCOMPARE(whole, killed);
            QCOMPARE(contents(whole.first()), doc.text);
            QCOMPARE(QFileInfo(whole.first()).absolutePath(), readOnlyFolder ? home : doc.folder);
        }

        if (next == QStringLiteral("reused")) {
            const std::optional<struct stat> torn = statOf(doc.path);
            QVERIFY(torn);
            QVERIFY(QFile::remove(doc.path) && QFile::remove(doc.link));
            QVERIFY(writeFile(doc.path, "a new file's text\n"));
            QVERIFY(run(QStringLiteral("chown"), {QStringLiteral("nobody:nogroup"), doc.path}));
            const std::optional<struct stat> made = statOf(doc.path);
            QVERIFY(made);
            QVERIFY2(made->st_ino == torn->st_ino, "the new file did not take the torn file's inode number");
        }

        environment = QProcessEnvironment();
        environment.insert(QStringLiteral("XDG_STATE_HOME"), state);
        const QString through = next == QStringLiteral("link") ? doc.link
                                : next == QStringLiteral("other") ? other.path
                                                                  : doc.path;
        QCOMPARE(probeResult({through, QString::number(newSize), how}, user, QStringLiteral("nogroup"), environment),
                 QByteArray("0"));
        qInfo("after the next save: %lld copies", qlonglong(copiesLeft().size()));
        if (next == QStringLiteral("other")) {
            // The other document's save keeps this one's copy: its only whole old text.
            QCOMPARE(copiesLeft(), killed);
            QCOMPARE(contents(killed.first()), doc.text);
            QCOMPARE(probeResult({doc.path, QString::number(newSize), how}, user, QStringLiteral("nogroup"),
                                 environment),
                     QByteArray("0"));
        }
        QCOMPARE(contents(doc.path), probeText(newSize));
        if (next == QStringLiteral("reused")) {
            // The torn file's copy, its only whole text, is not the new file's.
            QCOMPARE(copiesLeft(), killed);
            QCOMPARE(contents(killed.first()), doc.text);
            return;
        }
        QCOMPARE(copiesLeft(), QStringList());
        QVERIFY(!QFileInfo::exists(state + QStringLiteral("/velantoris")));
    }

    // A save killed with its copy whole, then saved again with room for the new text but not
    // for a second copy: where the copy holds the file's present text (killed before its new
    // text), it serves as the next save's copy, and the save is made; where it holds another
    // (the file torn), the save is refused, the file as it was, and it names the copy that
    // takes the room. ext4 without reserve, an 8 MB document grown by 6.5 MB, 13 MB then 5 MB
    // free. As root and as another user.
    void aCopyLeftByAKilledSaveServesTheNext_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("killedAt");
        QTest::addColumn<int>("room");
        QTest::addColumn<QByteArray>("said");
        for (const QString &user : {QString(), QStringLiteral("nobody")}) {
            const QString who = user.isEmpty() ? QStringLiteral("root") : user;
            QTest::addRow("%s: killed before its new text; 13 MB free: saved", qPrintable(who))
                << user << 0 << 13000000 << QByteArray("0");
            QTest::addRow("%s: killed in its new text; 5 MB free: refused, the copy named", qPrintable(who))
                << user << 1000000 << 5000000 << QByteArray("103 taking room");
        }
    }
    void aCopyLeftByAKilledSaveServesTheNext()
    {
        QFETCH(QString, user);
        QFETCH(int, killedAt);
        QFETCH(int, room);
        QFETCH(QByteArray, said);
        if (::geteuid() != 0)
            QSKIP("Mounting a file system image and saving as another user need root.");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(letOthersThrough(dir.path()));
        std::optional<FileSystemImage> image;
        const QString base =
            folderOfKind(dir.path(), QStringLiteral("ext4"), {QStringLiteral("-m"), QStringLiteral("0")}, image);
        if (base.isEmpty())
            QSKIP("The file system image could not be made or mounted (no loop device, no mkfs?).");
        SharedDocument doc;
        QVERIFY(doc.make(base, oldText(8000000), false));
        const QString state = stateFolderFor(dir.path(), user);
        QVERIFY(!state.isEmpty());
        const QString home = homeCopiesFolder(state, doc.folder);
        const QString newSize = QString::number(14500000);
        QProcessEnvironment environment = faultEnvironment(state, QStringLiteral("kill"), doc.path, killedAt);
        QCOMPARE(probeResult({doc.path, newSize, QStringLiteral("document")}, user, QStringLiteral("nogroup"),
                             environment),
                 QByteArray("<killed>"));
        const QStringList killed = backupsIn(doc.folder, QStringLiteral("doc.txt"));
        QCOMPARE(killed.size(), 1);
        QCOMPARE(contents(killed.first()), doc.text);
        const QByteArray left = contents(doc.path);
        QVERIFY(leaveFree(base, room));

        environment = QProcessEnvironment();
        environment.insert(QStringLiteral("XDG_STATE_HOME"), state);
        const QList<QByteArray> lines =
            probeResult({doc.path, newSize, QStringLiteral("document")}, user, QStringLiteral("nogroup"), environment)
                .split('\n');
        qInfo("said %s", lines.join(" | ").constData());
        QCOMPARE(lines.first() + (lines.size() > 1 ? QByteArray(" taking room") : QByteArray()), said);
        if (said == "0") {
            QCOMPARE(contents(doc.path), probeText(14500000));
            QCOMPARE(saveCopiesIn(doc.folder) + saveCopiesIn(home), QStringList());
        } else {
            QCOMPARE(lines.size(), 2);
            QCOMPARE(lines.at(1), "taking room " + QFile::encodeName(killed.first()));
            QCOMPARE(contents(doc.path), left);
            QCOMPARE(saveCopiesIn(doc.folder) + saveCopiesIn(home), killed);
            QCOMPARE(contents(killed.first()), doc.text);
        }
    }

    // While a save of a file is under way (stopped at its first write, in another process),
    // another save of that file, through either of its names, is refused as the file in use and
    // changes nothing: its success would remove the first one's copy, which a kill of the
    // first would leave as the only whole text. Once the first is killed, the next save is
    // made, and removes what it left. The file replaced by a new copy, or written over itself.
    void anotherSaveOfTheFileIsRefusedWhileOneIsUnderWay_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("replaced by a new copy") << false << false;
        QTest::newRow("written over itself, saved through the same name") << true << false;
        QTest::newRow("written over itself, saved through its other name") << true << true;
    }
    void anotherSaveOfTheFileIsRefusedWhileOneIsUnderWay()
    {
        QFETCH(bool, linked);
        QFETCH(bool, throughLink);
        if (::geteuid() != 0)
            QSKIP("The shared document is made for another user, which needs root.");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        SharedDocument doc;
        QVERIFY(doc.make(dir.path(), oldText(200000), false, QStringLiteral("doc.txt"), linked));
        const QString state = dir.filePath(QStringLiteral("state"));
        const auto copiesLeft = [&] {
            return saveCopiesIn(doc.folder) + saveCopiesIn(homeCopiesFolder(state, doc.folder));
        };
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("XDG_STATE_HOME"), state);
        QProcess first;
        const auto killed = qScopeGuard([&first] { killProbe(first); });
        startProbe(first, {doc.path, QStringLiteral("300000"), QStringLiteral("document"),
                           QStringLiteral("stop-at-first-write")},
                   QString(), QStringLiteral("nogroup"), environment);
        QVERIFY2(stoppedAtFirstWrite(first), "the first save did not reach its first write");
        const QStringList underWay = copiesLeft();
        QCOMPARE(underWay.size(), 1);

        const QString through = throughLink ? doc.link : doc.path;
        QCOMPARE(probeResult({through, QStringLiteral("250000"), QStringLiteral("document")}, QString(),
                             QStringLiteral("nogroup"), environment),
                 QByteArray("104"));
        QCOMPARE(contents(doc.path), doc.text);
        QCOMPARE(copiesLeft(), underWay);

        killProbe(first);
        QCOMPARE(probeResult({through, QStringLiteral("250000"), QStringLiteral("document")}, QString(),
                             QStringLiteral("nogroup"), environment),
                 QByteArray("0"));
        QCOMPARE(contents(doc.path), probeText(250000));
        QCOMPARE(copiesLeft(), QStringList());
    }

    // A copy taking its whole copy's name never takes the place of a file already there (another
    // save's copy that drew the same six letters): it draws another name.
    void aWholeCopyNeverTakesTheNameOfAnother()
    {
        if (::geteuid() != 0)
            QSKIP("The shared document is made for another user, which needs root.");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        SharedDocument doc;
        QVERIFY(doc.make(dir.path(), oldText(20000), false));
        QProcessEnvironment environment = faultEnvironment(dir.filePath(QStringLiteral("state")));
        environment.insert(QStringLiteral("SAVE_FAULT_PLANT"), QStringLiteral("1"));
        QProcess probe;
        const auto killed = qScopeGuard([&probe] { killProbe(probe); });
        startProbe(probe, {doc.path, QStringLiteral("30000"), QStringLiteral("document"),
                           QStringLiteral("stop-at-first-write")},
                   QString(), QStringLiteral("nogroup"), environment);
        QVERIFY2(stoppedAtFirstWrite(probe), "the save did not reach its first write");
        QStringList texts;
        for (const QString &copy : backupsIn(doc.folder, QStringLiteral("doc.txt")))
            texts << QString::fromLatin1(contents(copy) == doc.text ? "the old text" : contents(copy));
        QCOMPARE(sorted(texts), (QStringList{QStringLiteral("planted"), QStringLiteral("the old text")}));
    }
};

QTEST_GUILESS_MAIN(SaveCopiesTest)
#include "SaveCopiesTest.moc"
