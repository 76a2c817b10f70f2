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

        QProcessEnvironment environment;
        environment.insert(QStringLiteral("XDG_STATE_HOME"), state);
        environment.insert(QStringLiteral("LD_PRELOAD"),
                           QCoreApplication::applicationDirPath() + QStringLiteral("/libSaveFaultShim.so"));
        environment.insert(QStringLiteral("SAVE_FAULT"), QStringLiteral("kill"));
        environment.insert(QStringLiteral("SAVE_FAULT_FILE"), doc.path);
        environment.insert(QStringLiteral("SAVE_FAULT_IN"), killedIn);
        environment.insert(QStringLiteral("SAVE_FAULT_AT"),
                           killedIn == QStringLiteral("copy") ? QStringLiteral("2500000") : QStringLiteral("1000000"));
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
        QCOMPARE(copiesLeft(), QStringList());
        QVERIFY(!QFileInfo::exists(state + QStringLiteral("/velantoris")));
    }
};

QTEST_GUILESS_MAIN(SaveCopiesTest)
#include "SaveCopiesTest.moc"
