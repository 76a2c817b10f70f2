// A framework that loads but gives no updater: the start-up shows the framework's message
// and goes on, and the Help menu's command treats it as a framework that did not load.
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

class UpdateNoUpdaterTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(writePreferencesWithCheckAtStart(true));
        SUUpdaterMBS::setExecutableFolderForTesting(FakeUpdateFramework::bundleFolder());
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
    }

    // The Open sequence returned normally: the message was the only sign.
    void messageAtStart()
    {
        QCOMPARE(boxes.boxTexts(), QStringList{"The update framework gave no updater."});
        QVERIFY(!SparkleModule::Sparkle);
        QVERIFY(MenuCheckUpdate()->isVisible());
        QCOMPARE(FakeUpdateFramework::checks(), 0);
    }

    void menuCommandSaysTheFrameworkIsMissing()
    {
        NetworkInterfaces::setConnectedProvider([] { return true; });
        boxes.clear();
        MenuCheckUpdate()->trigger();
        QCOMPARE(boxes.boxTexts(), QStringList{"Failed to initialize Sparkle"});
        NetworkInterfaces::setConnectedProvider({});
    }
};

VELANTORIS_APP_TEST_MAIN(UpdateNoUpdaterTest)
#include "UpdateNoUpdaterTest.moc"
