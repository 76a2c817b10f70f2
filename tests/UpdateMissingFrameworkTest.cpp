// The update driver when the folder "Sparkle.framework" is missing beside the executable:
// one message at start, the Help menu keeps its update command, and each use of it says
// again that the framework is missing (or that there is no network). Run in English, and
// with a preferences file that fixes German (FIXED_LANGAGE=2): the message comes after the
// file's language was applied.
#include "app/App.h"
#include "app/MainMenuBar.h"
#include "app/StartUp.h"
#include "platform/network/NetworkInterfaces.h"
#include "platform/updater/SUUpdaterMBS.h"
#include "support/AppTestMain.h"
#include "support/MessageBoxRecorder.h"
#include "support/UpdatePrefs.h"
#include "update/SparkleModule.h"
#include "update/TSUUpdater.h"

#include <QAction>
#include <QTemporaryDir>

namespace {
bool german() { return qEnvironmentVariable("FIXED_LANGAGE") == QLatin1String("2"); }
QString initError()
{
    return german() ? QStringLiteral("Fehler bei der Initialisierung von Sparkle")
                    : QStringLiteral("Failed to initialize Sparkle");
}
QString menuText() { return german() ? QStringLiteral("Nach Updates suchen") : QStringLiteral("Check for update"); }
QString notConnected()
{
    return german() ? QStringLiteral("Sie sind nicht mit einem Netzwerk verbunden sind.\nSie können nicht nach Updates suchen...")
                    : QStringLiteral("You are not connected to a network.\nYou cannot check for update...");
}
} // namespace

class UpdateMissingFrameworkTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;
    QTemporaryDir bundle; // holds no framework folder

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(writePreferencesWithCheckAtStart(true, german() ? 2 : -1));
        SUUpdaterMBS::setExecutableFolderForTesting(bundle.path());
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
    }

    void onceAtStart()
    {
        QCOMPARE(boxes.boxTexts(), QStringList{initError()});
        QVERIFY(!SparkleModule::gSparkleOn);
        QVERIFY(!SparkleModule::Sparkle);
        QVERIFY(MenuCheckUpdate()->isVisible());
        QCOMPARE(MenuCheckUpdate()->text(), menuText());
    }

    void eachUseSaysItAgain()
    {
        NetworkInterfaces::setConnectedProvider([] { return true; });
        // Each use reads the network addresses again first.
        NetworkInterfaces::setInterfacesProvider([] {
            NetworkInterfaces::Interface i;
            i.name = QStringLiteral("eth7");
            i.ipAddress = QStringLiteral("10.1.2.3");
            i.hardwareAddress = QStringLiteral("AA:BB:CC:DD:EE:FF");
            i.netmask = QStringLiteral("255.255.255.0");
            i.up = true;
            return QList<NetworkInterfaces::Interface>{i};
        });
        for (int use = 0; use < 3; ++use) {
            boxes.clear();
            MenuCheckUpdate()->trigger();
            QCOMPARE(boxes.boxTexts(), QStringList{initError()});
            QCOMPARE(App()->IPAdress, QStringLiteral("10.1.2.3"));
            App()->IPAdress.clear();
        }
        NetworkInterfaces::setInterfacesProvider({});
        QVERIFY(MenuCheckUpdate()->isVisible());
        NetworkInterfaces::setConnectedProvider({});
    }

    // The network comes first, whether or not the framework loaded.
    void noNetwork()
    {
        NetworkInterfaces::setConnectedProvider([] { return false; });
        boxes.clear();
        MenuCheckUpdate()->trigger();
        QCOMPARE(boxes.boxTexts(), QStringList{notConnected()});
        NetworkInterfaces::setConnectedProvider({});
    }
};

VELANTORIS_APP_TEST_MAIN(UpdateMissingFrameworkTest)
#include "UpdateMissingFrameworkTest.moc"
