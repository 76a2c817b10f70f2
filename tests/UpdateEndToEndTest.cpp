// The whole road of an update check with the real update framework, against an appcast that
// the test serves on 127.0.0.1: the start-up check follows the preferences file, the
// updater's events reach the event log in order, and the framework shows its own window.
// Run as three cases: CHECK_AT_START=true with FEED=newer or FEED=same, and
// CHECK_AT_START=false.
#include "app/App.h"
#include "app/MainMenuBar.h"
#include "app/StartUp.h"
#include "platform/network/NetworkInterfaces.h"
#include "platform/updater/SUUpdaterMBS.h"
#include "platform/widgets/ListBox.h"
#include "support/AppTestMain.h"
#include "support/AppcastServer.h"
#include "support/MessageBoxRecorder.h"
#include "support/UpdatePrefs.h"
#include "update/SparkleModule.h"
#include "update/TSUUpdater.h"
#include "update/WEventLog.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QSettings>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {
QByteArray appcast(const QByteArray &version, const QByteArray &shortVersion)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
           "<channel><title>Velantoris</title><item><title>Velantoris "
        + shortVersion + "</title><sparkle:version>" + version + "</sparkle:version>"
        + "<sparkle:shortVersionString>" + shortVersion + "</sparkle:shortVersionString>"
        + "<enclosure url=\"http://127.0.0.1:1/Velantoris.tar.gz\" length=\"1000\" type=\"application/gzip\""
          " sparkle:edSignature=\"c2lnbmF0dXJl\"/></item></channel></rss>\n";
}

QStringList logRows()
{
    QStringList rows;
    ListBox *list = WEventLog()->List();
    for (int i = 0; i < list->ListCount(); ++i)
        rows.append(list->Cell(i, 0));
    return rows;
}

bool windowShown(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return true;
    return false;
}

const QString Version = QStringLiteral("%1.%2.%3").arg(VELANTORIS_VERSION_MAJOR).arg(VELANTORIS_VERSION_MINOR).arg(VELANTORIS_VERSION_PATCH);
} // namespace

class UpdateEndToEndTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;
    AppcastServer server;
    QTemporaryDir bundle;
    const bool m_checkAtStart = qEnvironmentVariable("CHECK_AT_START") == QLatin1String("true");
    const bool m_newer = qEnvironmentVariable("FEED") == QLatin1String("newer");

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(server.isListening());
        const QByteArray fullVersion = Version.toLatin1() + "." + QByteArray::number(VELANTORIS_BUILD_NUMBER);
        server.serve("/appcast.xml", {200, m_newer ? appcast("99.0.0.1", "99.0") : appcast(fullVersion, Version.toLatin1())});

        // A bundle of the test's own: the built framework, and an info file naming the
        // test's feed.
        QVERIFY(QFile::link(QCoreApplication::applicationDirPath() + "/Sparkle.framework",
                            bundle.filePath("Sparkle.framework")));
        {
            QSettings info(bundle.filePath("Velantoris.info"), QSettings::IniFormat);
            info.setValue("Bundle/Name", "Velantoris");
            info.setValue("Bundle/Version", QString::fromLatin1(fullVersion));
            info.setValue("Bundle/ShortVersion", Version);
            info.setValue("Update/FeedURL", server.url("/appcast.xml").toString());
            info.setValue("Update/PublicEDKey", "L3D9d/x4beHNwZyhgMxiQ0TElv2fg7eIUBg3DzcxEHs=");
        }
        SUUpdaterMBS::setExecutableFolderForTesting(bundle.path());
        QVERIFY(writePreferencesWithCheckAtStart(m_checkAtStart));

        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
        QVERIFY(SparkleModule::gSparkleOn);
        QVERIFY(SparkleModule::Sparkle);
        QVERIFY(boxes.boxes.isEmpty());
    }

    void checkAtStart_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("window");
        if (!m_checkAtStart)
            QSKIP("no check at start in this run");
        if (m_newer)
            QTest::newRow("newer") << QStringList{"didFinishLoadingAppcast", "didFindValidUpdate", "Title: Velantoris 99.0",
                                                  "Version: 99.0", "DSA Signature: c2lnbmF0dXJl"}
                                   << "updateAlertWindow";
        else
            QTest::newRow("same") << QStringList{"didFinishLoadingAppcast", "updaterDidNotFindUpdate"}
                                  << "updateUpToDateWindow";
    }
    void checkAtStart()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, window);
        QTRY_COMPARE_WITH_TIMEOUT(logRows(), rows, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(windowShown(window), 30000);
        QCOMPARE(server.requests(), QList<QByteArray>{"/appcast.xml"});
        QVERIFY(!WEventLog()->isVisible());
        QVERIFY(boxes.boxes.isEmpty());
    }

    // Without the check at start nothing is asked of the feed until the user asks.
    void noCheckAtStart()
    {
        if (m_checkAtStart)
            QSKIP("the check at start is on in this run");
        // A connection of the test's own, made after the start-up: by the time the server
        // has taken it, a check started during the start-up would have connected before it.
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, server.port());
        QTRY_COMPARE_WITH_TIMEOUT(server.connections(), 1, 30000);
        QCOMPARE(server.requests(), QList<QByteArray>());
        QCOMPARE(logRows(), QStringList());
        NetworkInterfaces::setConnectedProvider([] { return true; });
        MenuCheckUpdate()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(server.requests(), QList<QByteArray>{"/appcast.xml"}, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(logRows().contains("didFinishLoadingAppcast"), 30000);
        NetworkInterfaces::setConnectedProvider({});
    }
};

VELANTORIS_APP_TEST_MAIN(UpdateEndToEndTest)
#include "UpdateEndToEndTest.moc"
