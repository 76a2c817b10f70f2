// A verified update handed to the user, and taken back when the user cancels: whether the
// cancel comes before the file has its name in the folder or after, nothing stays there.
#include "platform/sparkle/UpdateFileLanding.h"

#include <QtTest>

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
};

QTEST_MAIN(SparkleLandingTest)
#include "SparkleLandingTest.moc"
