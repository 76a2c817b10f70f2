// How the update framework orders versions.
#include "platform/sparkle/VersionComparator.h"

#include <QtTest>

using SparkleFramework::compareVersions;

// Qt Test runs each slot once per row that its matching _data slot adds, and fetches the row's
// values by column name.
class SparkleVersionTest : public QObject
{
    Q_OBJECT
private slots:
    void ordersVersions_data()
    {
        QTest::addColumn<QString>("older");
        QTest::addColumn<QString>("newer");
        // The fields must compare as numbers: 10 is greater than 9, though as text "1.10" sorts
        // before "1.9".
        QTest::newRow("numbers, not text") << "1.9" << "1.10";
        QTest::newRow("minor") << "1.0" << "1.1";
        QTest::newRow("major beats minor") << "1.99" << "2.0";
        QTest::newRow("beta before release") << "1.0b1" << "1.0";
        QTest::newRow("betas in order") << "1.0b1" << "1.0b2";
        QTest::newRow("beta number as number") << "1.0b9" << "1.0b10";
        QTest::newRow("beta before release candidate") << "1.0b3" << "1.0rc1";
        QTest::newRow("release before its fix") << "1.0" << "1.0.1";
        // A trailing zero field still makes the version newer, so "1.0.0" and "1.0" are not equal.
        QTest::newRow("longer with a number") << "1.0" << "1.0.0";
        QTest::newRow("fourth field") << "1.0.0.1" << "1.0.0.2";
        QTest::newRow("build number of the bundle") << "1.0.0" << "1.0.0.1";
        // 99999999999999999999 is above the largest 64-bit integer (about 1.8e19), so the
        // comparison must handle digit runs longer than any machine integer.
        QTest::newRow("long build numbers") << "1.99999999999999999999" << "1.100000000000000000000";
        QTest::newRow("empty before anything") << "" << "1";
        QTest::newRow("kernel versions") << "5.10.0-20-amd64" << "6.1.0-13-amd64";
    }
    void ordersVersions()
    {
        QFETCH(QString, older);
        QFETCH(QString, newer);
        // Both argument orders are checked, so the two results must have opposite signs.
        QVERIFY(compareVersions(older, newer) < 0);
        QVERIFY(compareVersions(newer, older) > 0);
    }

    void sameVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("identical") << "1.2.3" << "1.2.3";
        QTest::newRow("leading zeros") << "1.02" << "1.2";
        QTest::newRow("blanks around") << " 2.0 " << "2.0";
        QTest::newRow("letter case") << "1.0B1" << "1.0b1";
    }
    void sameVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        // Leading zeros, surrounding blanks and letter case must all compare as equal, in either
        // order.
        QCOMPARE(compareVersions(a, b), 0);
        QCOMPARE(compareVersions(b, a), 0);
    }
};

QTEST_GUILESS_MAIN(SparkleVersionTest)
#include "SparkleVersionTest.moc"
