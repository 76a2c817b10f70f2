// Files written whole: a write killed at any moment leaves the old or the new file, never
// a part, and the preferences file's writes clear the temporary copies killed ones left.
#include "platform/FolderItem.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/file.h>

class FolderItemTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aKilledWriteLeavesAWholeFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("leftoversRemoved");
        QTest::newRow("document") << QStringLiteral("document") << false;
        QTest::newRow("preferences") << QStringLiteral("preferences") << true;
    }
    void aKilledWriteLeavesAWholeFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, leftoversRemoved);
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
        if (leftoversRemoved)
            QCOMPARE(counts.at(5).toInt(), 0);
    }

    // Another instance writing the same file at the same moment: its temporary copy is not
    // a leftover, and both writes succeed.
    void aLiveWriteOfAnotherInstanceIsNoLeftover()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath(QStringLiteral("written.txt"));
        QFile live(target + QStringLiteral(".AbCdEf"));
        QVERIFY(live.open(QIODevice::WriteOnly));
        QCOMPARE(::flock(live.handle(), LOCK_EX | LOCK_NB), 0);
        QFile killed(target + QStringLiteral(".GhIjKl"));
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
};

QTEST_GUILESS_MAIN(FolderItemTest)
#include "FolderItemTest.moc"
