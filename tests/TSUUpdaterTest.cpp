// Loading the update framework's library, and the updater's log: every event the framework
// reports gives its lines, in order, in the system debug log and in the hidden event-log
// window's list. The framework's calls are made as the framework makes them, through the
// listener.
#include "app/App.h"
#include "platform/system/NSExceptionMBS.h"
#include "platform/updater/SUUpdaterMBS.h"
#include "platform/widgets/ListBox.h"
#include "support/AppTestMain.h"
#include "support/FakeUpdateFramework.h"
#include "support/MessageBoxRecorder.h"
#include "update/TSUUpdater.h"
#include "update/WEventLog.h"

#include <QFile>
#include <QTemporaryDir>

namespace {
QStringList debugLog;
QtMessageHandler previousHandler = nullptr;

void recordUpdateLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category) == "velantoris.update")
        debugLog.append(message);
    else if (previousHandler)
        previousHandler(type, context, message);
}

QStringList rows()
{
    QStringList texts;
    ListBox *list = WEventLog()->List();
    for (int i = 0; i < list->ListCount(); ++i)
        texts.append(list->Cell(i, 0));
    return texts;
}

UpdaterPlugin::AppcastItem item(const QString &title, const QString &version, const QString &signature)
{
    UpdaterPlugin::AppcastItem i;
    i.title = title;
    i.versionString = version;
    i.displayVersionString = version;
    i.signature = signature;
    return i;
}
} // namespace

class TSUUpdaterTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;
    std::unique_ptr<TSUUpdater> updater;

    UpdaterPlugin::Listener *framework() { return updater.get(); }

private Q_SLOTS:
    void initTestCase() { previousHandler = qInstallMessageHandler(recordUpdateLog); }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    // Before the framework is loaded: no updater can be made, and what is not a framework
    // does not load.
    void loadingFailures()
    {
        QVERIFY_THROWS_EXCEPTION(NSExceptionMBS, std::make_unique<TSUUpdater>());
        QTemporaryDir dir;
        QVERIFY(!SUUpdaterMBS::LoadFramework(FolderItem(dir.filePath("Sparkle.framework"))));
        QVERIFY(QDir(dir.path()).mkpath("Empty.framework"));
        QVERIFY(!SUUpdaterMBS::LoadFramework(FolderItem(dir.filePath("Empty.framework"))));
        QVERIFY(QDir(dir.path()).mkpath("Junk.framework"));
        QFile junk(dir.filePath("Junk.framework/libSparkle.so"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a library");
        junk.close();
        QVERIFY(!SUUpdaterMBS::LoadFramework(FolderItem(dir.filePath("Junk.framework"))));
    }

    // Loaded ahead on a thread of its own, what is not a framework still does not load, and
    // a load of another folder than the one loaded ahead loads that other folder.
    void loadingFailuresLoadedAhead_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("library");
        QTest::addColumn<bool>("aheadIsTheFramework");
        QTest::newRow("not a library") << QStringLiteral("Junk.framework") << QByteArray("not a library") << false;
        QTest::newRow("the framework loaded ahead, another folder loaded")
            << QStringLiteral("Junk.framework") << QByteArray("not a library") << true;
    }
    void loadingFailuresLoadedAhead()
    {
        QFETCH(QString, folder);
        QFETCH(QByteArray, library);
        QFETCH(bool, aheadIsTheFramework);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(folder));
        if (!library.isEmpty()) {
            QFile file(dir.filePath(folder + "/libSparkle.so"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(library);
        }
        const FolderItem framework(dir.filePath(folder));
        SUUpdaterMBS::PreloadFramework(aheadIsTheFramework ? FolderItem(FakeUpdateFramework::frameworkFolder()) : framework);
        QVERIFY(!SUUpdaterMBS::LoadFramework(framework));
        QVERIFY_THROWS_EXCEPTION(NSExceptionMBS, std::make_unique<TSUUpdater>());
    }

    void loadAndCreate()
    {
        SUUpdaterMBS::setExecutableFolderForTesting(FakeUpdateFramework::bundleFolder());
        QVERIFY(SUUpdaterMBS::LoadFramework(FolderItem(FakeUpdateFramework::frameworkFolder())));
        updater = std::make_unique<TSUUpdater>();
        QCOMPARE(FakeUpdateFramework::updaters(), 1);
        // The framework is told where the bundle's info file is, and nothing else.
        QCOMPARE(FakeUpdateFramework::infoFilePath(), FakeUpdateFramework::bundleFolder() + "/Velantoris.info");
        updater->checkForUpdates();
        updater->checkForUpdateInformation();
        QCOMPARE(FakeUpdateFramework::checks(), 1);
        QCOMPARE(FakeUpdateFramework::informationChecks(), 1);
        // Its self-check is silent.
        updater->CheckVersion();
        WEventLog()->CheckVersion();
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(WEventLog()->windowTitle(), QStringLiteral("Eventlog"));
        QCOMPARE(rows(), QStringList());
    }

    void eventsGiveTheirLines()
    {
        debugLog.clear();
        framework()->didFinishLoadingAppcast(UpdaterPlugin::Appcast{{item("Velantoris 2.1", "2.1.0", "c2ln")}});
        framework()->didFindValidUpdate(item("Velantoris 2.1", "2.1.0", "c2lnbmF0dXJl"));
        framework()->willInstallUpdate(item("Velantoris 2.1", "2.1.0", "c2lnbmF0dXJl"));
        framework()->updaterDidNotFindUpdate();
        const QStringList expected = {"didFinishLoadingAppcast", "didFindValidUpdate", "Title: Velantoris 2.1",
                                      "Version: 2.1.0", "DSA Signature: c2lnbmF0dXJl", "willInstallUpdate",
                                      "updaterDidNotFindUpdate"};
        QCOMPARE(rows(), expected);
        QCOMPARE(debugLog, expected);
        QVERIFY(!WEventLog()->isVisible());
    }

    // Rows accumulate; an empty property gives the bare prefix; the feed's line breaks stay
    // in the list and are escaped in the system log, so they cannot forge a log line.
    void feedTextsAsTheyCome()
    {
        debugLog.clear();
        const int before = WEventLog()->List()->ListCount();
        framework()->didFindValidUpdate(item("", "3.0\nupdaterDidNotFindUpdate", ""));
        QCOMPARE(rows().mid(before), (QStringList{"didFindValidUpdate", "Title: ",
                                                  "Version: 3.0\nupdaterDidNotFindUpdate", "DSA Signature: "}));
        QCOMPARE(debugLog, (QStringList{"didFindValidUpdate", "Title: ", "Version: 3.0\\nupdaterDidNotFindUpdate",
                                        "DSA Signature: "}));
        QVERIFY(!WEventLog()->isVisible());
    }

    void escapingForTheLog_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("logged");
        QTest::newRow("plain") << "Title: Velantoris – été" << "Title: Velantoris – été";
        QTest::newRow("line feed") << "a\nb" << "a\\nb";
        QTest::newRow("carriage return") << "a\r\nb" << "a\\r\\nb";
        QTest::newRow("backslash") << "a\\nb" << "a\\\\nb";
        QTest::newRow("escape sequence") << "a\x1b[2Jb" << "a\\u001b[2Jb";
        QTest::newRow("unicode line separator") << QString("a") + QChar(0x2028) + "b" << "a\\u2028b";
    }
    void escapingForTheLog()
    {
        QFETCH(QString, line);
        QFETCH(QString, logged);
        QCOMPARE(TSUUpdater::EscapedForLog(line), logged);
    }
};

VELANTORIS_APP_TEST_MAIN(TSUUpdaterTest)
#include "TSUUpdaterTest.moc"
