// The update driver with a framework that loads (a stand-in that counts what it is asked):
// the check at start follows the preferences file, and the Help menu's command checks when
// the network is there and says so when it is not. Run with CHECK_AT_START=true and false.
#include "app/App.h"
#include "app/MainMenuBar.h"
#include "app/StartUp.h"
#include "platform/network/NetworkInterfaces.h"
#include "platform/updater/SUUpdaterMBS.h"
#include "support/AppTestMain.h"
#include "support/FakeUpdateFramework.h"
#include "support/MessageBoxRecorder.h"
#include "support/UpdatePrefs.h"
#include "update/SparkleModule.h"
#include "update/TSUUpdater.h"

#include <QAction>

class UpdateDriverTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;
    const bool checkAtStart = qEnvironmentVariable("CHECK_AT_START") == QLatin1String("true");

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(writePreferencesWithCheckAtStart(checkAtStart));
        SUUpdaterMBS::setExecutableFolderForTesting(FakeUpdateFramework::bundleFolder());
        QVERIFY(!SparkleModule::Sparkle);
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
    }

    void startUp()
    {
        QCOMPARE(SparkleModule::CheckAtStart, checkAtStart);
        QVERIFY(boxes.boxes.isEmpty());
        QVERIFY(SparkleModule::gSparkleOn);
        QVERIFY(SparkleModule::Sparkle);
        QCOMPARE(SparkleModule::Sparkle->parent(), App());
        QCOMPARE(FakeUpdateFramework::updaters(), 1);
        // One user-visible check when the file asks for it, none otherwise.
        QCOMPARE(FakeUpdateFramework::checks(), checkAtStart ? 1 : 0);
        QCOMPARE(FakeUpdateFramework::informationChecks(), 0);
        QVERIFY(MenuCheckUpdate()->isVisible());
        QCOMPARE(MenuCheckUpdate()->text(), QStringLiteral("Check for update"));
    }

    void menuCommand_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("newChecks");
        QTest::newRow("connected") << true << QStringList() << 1;
        QTest::newRow("not connected")
            << false << QStringList{"You are not connected to a network.\nYou cannot check for update..."} << 0;
    }
    void menuCommand()
    {
        QFETCH(bool, connected);
        QFETCH(QStringList, shown);
        QFETCH(int, newChecks);
        NetworkInterfaces::setConnectedProvider([=] { return connected; });
        boxes.clear();
        const int before = FakeUpdateFramework::checks();
        MenuCheckUpdate()->trigger();
        QCOMPARE(boxes.boxTexts(), shown);
        QCOMPARE(FakeUpdateFramework::checks(), before + newChecks);
        QCOMPARE(FakeUpdateFramework::informationChecks(), 0);
        NetworkInterfaces::setConnectedProvider({});
    }

    void silentCheck()
    {
        NetworkInterfaces::setConnectedProvider([] { return true; });
        SparkleModule::CheckUpdate(false);
        QCOMPARE(FakeUpdateFramework::informationChecks(), 1);
        NetworkInterfaces::setConnectedProvider({});
    }
};

VELANTORIS_APP_TEST_MAIN(UpdateDriverTest)
#include "UpdateDriverTest.moc"
