// The update driver when the folder "Sparkle.framework" is missing beside the executable:
// one message at start, the Help menu keeps its update command, and each use of it says
// again that the framework is missing (or that there is no network).
#include "app/App.h"
#include "app/MainMenuBar.h"
#include "app/StartUp.h"
#include "platform/NetworkConnection.h"
#include "platform/SUUpdaterMBS.h"
#include "support/AppTestMain.h"
#include "support/MessageBoxRecorder.h"
#include "update/SparkleModule.h"
#include "update/TSUUpdater.h"

#include <QAction>
#include <QTemporaryDir>

class UpdateMissingFrameworkTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;
    QTemporaryDir bundle; // holds no framework folder

private Q_SLOTS:
    void initTestCase()
    {
        SUUpdaterMBS::setExecutableFolderForTesting(bundle.path());
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
    }

    void onceAtStart()
    {
        QCOMPARE(boxes.boxTexts(), QStringList{"Failed to initialize Sparkle"});
        QVERIFY(!SparkleModule::gSparkleOn);
        QVERIFY(!SparkleModule::Sparkle);
        QVERIFY(MenuCheckUpdate()->isVisible());
        QCOMPARE(MenuCheckUpdate()->text(), QStringLiteral("Check for update"));
    }

    void eachUseSaysItAgain()
    {
        NetworkConnection::setConnectedForTesting(true);
        for (int use = 0; use < 3; ++use) {
            boxes.clear();
            MenuCheckUpdate()->trigger();
            QCOMPARE(boxes.boxTexts(), QStringList{"Failed to initialize Sparkle"});
        }
        QVERIFY(MenuCheckUpdate()->isVisible());
        NetworkConnection::setConnectedForTesting(std::nullopt);
    }

    // The network comes first, whether or not the framework loaded.
    void noNetwork()
    {
        NetworkConnection::setConnectedForTesting(false);
        boxes.clear();
        MenuCheckUpdate()->trigger();
        QCOMPARE(boxes.boxTexts(),
                 QStringList{"You are not connected to a network.\nYou cannot check for update..."});
        NetworkConnection::setConnectedForTesting(std::nullopt);
    }
};

VELANTORIS_APP_TEST_MAIN(UpdateMissingFrameworkTest)
#include "UpdateMissingFrameworkTest.moc"
