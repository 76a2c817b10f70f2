// Transfers over libcurl against a server of the test's own on 127.0.0.1: what arrives in
// the file, refused schemes, HTTP errors, the size cap and a stalled server; and the setup
// download window's outcomes, which never overwrite a file on the Desktop.
#include "app/App.h"
#include "app/StartUp.h"
#include "localisation/DivivBasic.h"
#include "platform/sound/SystemBeep.h"
#include "platform/system/Exceptions.h"
#include "support/AppTestMain.h"
#include "support/LocalHttpServer.h"
#include "support/MessageBoxRecorder.h"
#include "update/DownloadCURL.h"
#include "update/SparkleModule.h"
#include "update/WLoadUpdate.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
// Deterministic payload cycling through a to z, so content can be compared exactly. For example,
// bytes(28) is the alphabet followed by "ab", and bytes(10) is the first ten letters that the
// stalled route sends before stopping.
QByteArray bytes(int n)
{
    QByteArray b;
    b.reserve(n);
    for (int i = 0; i < n; ++i)
        b.append(char('a' + i % 26));
    return b;
}

QString desktopPath(const QString &name)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)).filePath(name);
}

// Returns an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one; tests that must tell them apart also call QFile::exists.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The -1 defaults are what transfer returns when the output file cannot be opened, so that case
// fails every expected code, including 0.
struct Transfer {
    qint32 code = -1;
    QByteArray written;
    double size = -1;
};

// One transfer into a fresh file with the given limits.
Transfer transfer(const QString &url, qint64 maxSize = 0, int lowSpeedTime = 0)
{
    // The temporary directory is deleted when this function returns, so the written bytes must be
    // read back before then.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("out")));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    DownloadCURL d;
    d.BinaryDownLoad = &file;
    d.OptionURL = url;
    // Zero means leave DownloadCURL's own default; only positive limits are set.
    if (maxSize > 0)
        d.OptionMaxFileSize = maxSize;
    if (lowSpeedTime > 0)
        d.OptionLowSpeedTime = lowSpeedTime;
    Transfer t;
    t.code = d.Perform();
    // Closing first flushes Qt's buffered writes, so readFile sees every byte.
    file.close();
    t.written = readFile(file.fileName());
    t.size = d.Size;
    return t;
}
} // namespace

class DownloadCURLTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;
    // Routes are registered once in initTestCase and shared by every test; its request count
    // accumulates across all of them.
    LocalHttpServer server;

private Q_SLOTS:
    void initTestCase()
    {
        // Start-up runs and language 0 is selected before anything else, so the window texts are
        // the English strings listed in downloadWindow_data.
        Velantoris::StartUpRoutine(*App());
        DivivBasic::Langage = 0;
        DivivBasic::SetLangage();
        server.setResponse("/setup.zip", {200, bytes(3000)});
        server.setResponse("/small.zip", {200, bytes(100)});
        LocalHttpServer::Response unannounced{200, bytes(5000)};
        // Without an announced length, the size cap can only be enforced while the body is
        // arriving.
        unannounced.announceLength = false;
        server.setResponse("/unannounced", unannounced);
        server.setResponse("/big", {200, bytes(5000)});
        LocalHttpServer::Response stalled{200, bytes(10000)};
        // The server sends 10 bytes of the body and then goes silent, which is why
        // stalledServerEndsTheTransfer expects bytes(10).
        stalled.stallAfter = 10;
        server.setResponse("/stall", stalled);
    }

    void transfers_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<qint64>("maxSize");
        // The codes are libcurl result codes as returned by Perform: 0 success, 1 unsupported
        // protocol, 3 malformed address, 7 connection failed, 22 HTTP error status, 63 size cap
        // exceeded.
        QTest::addColumn<int>("code");
        // A value of -1 means the exact amount is unpredictable and is only checked against the
        // cap.
        QTest::addColumn<int>("written");

        QTest::newRow("success") << server.url("/setup.zip") << qint64(0) << 0 << 3000;
        // An error page is a failure, not a setup to keep.
        QTest::newRow("404") << server.url("/nothing-here") << qint64(0) << 22 << 0;
        QTest::newRow("file scheme") << QStringLiteral("file:///etc/hostname") << qint64(0) << 1 << 0;
        QTest::newRow("ftp scheme") << QStringLiteral("ftp://127.0.0.1:%1/setup.zip").arg(server.port())
                                    << qint64(0) << 1 << 0;
        QTest::newRow("empty address") << QString() << qint64(0) << 3 << 0;
        // The announced 5000 exceeds the 4000 cap, so the transfer fails and the file stays empty;
        // the unannounced row may already hold part of the body when it fails.
        QTest::newRow("announced beyond the cap") << server.url("/big") << qint64(4000) << 63 << 0;
        QTest::newRow("unannounced beyond the cap") << server.url("/unannounced") << qint64(4000) << 63 << -1;
        QTest::newRow("unannounced within the cap") << server.url("/unannounced") << qint64(6000) << 0 << 5000;
        // The row expects code 7 here, since nothing listens on port 1.
        QTest::newRow("refused connection") << QStringLiteral("http://127.0.0.1:1/x") << qint64(0) << 7 << 0;
    }
    void transfers()
    {
        QFETCH(QString, url);
        QFETCH(qint64, maxSize);
        QFETCH(int, code);
        QFETCH(int, written);
        const Transfer t = transfer(url, maxSize);
        QCOMPARE(t.code, code);
        if (written >= 0)
            QCOMPARE(t.written.size(), written);
        else
            QVERIFY(t.written.size() <= maxSize);
        // Content is checked only on success; the size check above already covers the failures.
        if (code == 0)
            QCOMPARE(t.written, bytes(written));
    }

    void stalledServerEndsTheTransfer()
    {
        // With a one-second low-speed window, the silence after 10 bytes ends the transfer with
        // code 28, and the bytes already received stay in the file.
        const Transfer t = transfer(server.url("/stall"), 0, 1);
        QCOMPARE(t.code, 28);
        QCOMPARE(t.written, bytes(10));
    }

    void progressMovesTheDownloadWindow()
    {
        Velantoris::WLoadUpdate *w = WLoadUpdate();
        // Showing Cancel beforehand proves that a finished transfer hides it again.
        w->PBCancel()->show();
        const Transfer t = transfer(server.url("/setup.zip"));
        // Size is read back from DownloadCURL after Perform; the full 3000 bytes gives 100 on the
        // bar and the text "100 %".
        QCOMPARE(t.size, 3000.0);
        QCOMPARE(w->PBProgress()->value(), 100);
        QCOMPARE(w->Result()->text(), QStringLiteral("100 %"));
        QVERIFY(w->PBCancel()->isHidden());
        QVERIFY(!w->isVisible());
    }

    // The window's download: the setup's name on the Desktop, or the next free one.
    void downloadWindow_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expectedFile");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("beeps");

        QTest::newRow("success") << "/setup.zip" << QStringList() << "VelantorisSetup.zip"
                                 << "Download is successfull (VelantorisSetup.zip, 3 000 octets)" << true << true << 0;
        QTest::newRow("name taken") << "/setup.zip" << QStringList{"VelantorisSetup.zip"} << "VelantorisSetup (1).zip"
                                    << "Download is successfull (VelantorisSetup (1).zip, 3 000 octets)" << true << true << 0;
        QTest::newRow("two names taken") << "/setup.zip" << QStringList{"VelantorisSetup.zip", "VelantorisSetup (1).zip"}
                                         << "VelantorisSetup (2).zip"
                                         << "Download is successfull (VelantorisSetup (2).zip, 3 000 octets)" << true << true << 0;
        QTest::newRow("too small") << "/small.zip" << QStringList() << "VelantorisSetup.zip"
                                   << "Warning ! Download is not successfull (VelantorisSetup.zip, 100 octets)" << false << false << 1;
        QTest::newRow("transfer error") << "/nothing-here" << QStringList() << "VelantorisSetup.zip"
                                        << "Result: error # 22" << true << false << 0;
    }
    void downloadWindow()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, existing);
        QFETCH(QString, expectedFile);
        QFETCH(QString, result);
        QFETCH(bool, kept);
        QFETCH(bool, ok);
        QFETCH(int, beeps);

        // The Desktop is wiped and recreated so that only the row's existing names are present and
        // the rows stay independent.
        QDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)).removeRecursively();
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
        for (const QString &name : existing) {
            QFile f(desktopPath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The marker text lets the end of the test prove these files were left untouched.
            f.write("the user's own file");
        }
        // These statics feed the window. A taken name gets a counter before UpdateExt, for example
        // "VelantorisSetup (1).zip", then "(2)".
        SparkleModule::SetupName = QStringLiteral("VelantorisSetup.zip");
        SparkleModule::UpdateExt = QStringLiteral(".zip");
        SparkleModule::StrLoadingUpdate = server.url(path);
        // Resetting makes the beep count apply to this row only.
        SystemBeep::resetCount();

        Velantoris::WLoadUpdate *w = WLoadUpdate();
        // Activation copies StrLoadingUpdate into LabelUrl before the click starts the download.
        w->Event_Activate();
        QCOMPARE(w->LabelUrl()->text(), server.url(path));
        w->PBGo()->click();

        // Sizes are shown with grouped digits, so 3000 bytes reads "3 000 octets". The 100-byte
        // file is judged too small, is removed, and beeps once, while the error-22 file stays on
        // the Desktop.
        QCOMPARE(w->Result()->text(), result);
        QCOMPARE(w->IsOk, ok);
        QVERIFY(SparkleModule::LoadedFile);
        QCOMPARE(SparkleModule::LoadedFile->name(), expectedFile);
        QCOMPARE(QFile::exists(desktopPath(expectedFile)), kept);
        if (kept && ok)
            QCOMPARE(readFile(desktopPath(expectedFile)), bytes(3000));
        // Success swaps Go for Update; failure leaves Go shown and Update hidden.
        QCOMPARE(w->PBGo()->isHidden(), ok);
        QCOMPARE(w->PBUpdate()->isHidden(), !ok);
        QVERIFY(!w->PBCancel()->isHidden());
        QVERIFY(w->PBProgress()->isHidden());
        QCOMPARE(SystemBeep::count(), beeps);
        for (const QString &name : existing)
            QCOMPARE(readFile(desktopPath(name)), QByteArray("the user's own file"));
        // The update button only closes the window: nothing is opened or run.
        w->PBUpdate_Action();
        QVERIFY(!w->isVisible());
    }

    // A file that appeared under the chosen name before the transfer is never replaced.
    void existingTargetIsNotOverwritten()
    {
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
        QFile f(desktopPath(QStringLiteral("raced.zip")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("the user's own file");
        f.close();
        // LoadedFile is pointed at an existing file directly, skipping the free-name search, as if
        // the file had appeared after the name was chosen.
        SparkleModule::LoadedFile = FolderItem(desktopPath(QStringLiteral("raced.zip")));
        // An unchanged request count afterwards proves DoDownload threw before contacting the
        // server.
        const int requests = server.requestCount();
        QVERIFY_THROWS_EXCEPTION(IOException,
                                 WLoadUpdate()->DoDownload(server.url("/setup.zip"), *SparkleModule::LoadedFile));
        QCOMPARE(readFile(desktopPath(QStringLiteral("raced.zip"))), QByteArray("the user's own file"));
        QCOMPARE(server.requestCount(), requests);
    }
};

// Q_OBJECT in a .cpp file needs the generated .moc included after the class, as on the following
// line.
VELANTORIS_APP_TEST_MAIN(DownloadCURLTest)
#include "DownloadCURLTest.moc"
