// The update framework as the application meets it: the library loaded at run time, a feed
// served by the test's own server on 127.0.0.1, the framework's windows answered by clicks,
// and updates signed with keys made for the run.
#include "platform/sparkle/UpdaterPlugin.h"
#include "support/AppcastServer.h"
#include "support/EventLoopStopMeter.h"
#include "support/SelfSignedCertificate.h"

#include <QtTest>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLibrary>
#include <QPushButton>
#include <QSettings>
#include <QPlainTextEdit>

#include <memory>
#include <openssl/evp.h>

namespace {

// An Ed25519 key pair of the run's own.
class TestKey
{
public:
    // Generates a fresh Ed25519 key through OpenSSL. If generation fails, m_key stays null, and
    // initTestCase stops the run through isValid.
    TestKey()
    {
        EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &m_key);
        EVP_PKEY_CTX_free(context);
    }
    ~TestKey() { EVP_PKEY_free(m_key); }
    bool isValid() const { return m_key != nullptr; }

    // The raw 32-byte public key in base64, the form that writeInfo stores under
    // Update/PublicEDKey.
    QByteArray publicKeyBase64() const
    {
        unsigned char raw[32];
        size_t length = sizeof raw;
        EVP_PKEY_get_raw_public_key(m_key, raw, &length);
        return QByteArray(reinterpret_cast<const char *>(raw), int(length)).toBase64();
    }

    // Ed25519 signs the whole message in one call with no separate digest, hence the null digest.
    // The 64-byte result is base64-encoded, the form the enclosure's sparkle:edSignature carries.
    QByteArray signBase64(const QByteArray &data) const
    {
        unsigned char signature[64];
        size_t length = sizeof signature;
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key);
        EVP_DigestSign(context, signature, &length, reinterpret_cast<const unsigned char *>(data.constData()),
                       size_t(data.size()));
        EVP_MD_CTX_free(context);
        return QByteArray(reinterpret_cast<const char *>(signature), int(length)).toBase64();
    }

private:
    // Owned by the object and freed in the destructor.
    EVP_PKEY *m_key = nullptr;
};

// Records each callback's name in arrival order, so tests can compare exact sequences, and keeps
// the last items found and installed.
class RecordingListener : public UpdaterPlugin::Listener
{
public:
    void didFinishLoadingAppcast(const UpdaterPlugin::Appcast &appcast) override
    {
        events << QStringLiteral("didFinishLoadingAppcast");
        appcastItems = appcast.items.size();
    }
    void didFindValidUpdate(const UpdaterPlugin::AppcastItem &item) override
    {
        events << QStringLiteral("didFindValidUpdate");
        found = item;
    }
    void updaterDidNotFindUpdate() override { events << QStringLiteral("updaterDidNotFindUpdate"); }
    // Counts the files in Downloads at the moment of the callback. signedUpdateLandsInDownloads
    // expects only the user's own file here (0 or 1), which shows the update is placed after the
    // host is told.
    void willInstallUpdate(const UpdaterPlugin::AppcastItem &item) override
    {
        events << QStringLiteral("willInstallUpdate");
        installed = item;
        // The file is still in the cache, verified, when the host hears of it.
        filesInDownloadsAtWillInstall = QDir(downloadsFolder()).entryList(QDir::Files).size();
    }

    // The same Downloads path that init clears and the tests inspect afterwards.
    static QString downloadsFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    }

    QStringList events;
    // -1 means the appcast callback never ran, as distinct from a feed with zero items.
    qsizetype appcastItems = -1;
    UpdaterPlugin::AppcastItem found;
    UpdaterPlugin::AppcastItem installed;
    // -1 means willInstallUpdate never ran.
    int filesInDownloadsAtWillInstall = -1;
};

// Returns null when no visible top-level window has that name, or when it is not a QDialog, so
// QTRY_VERIFY can poll on the result.
QDialog *visibleWindow(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name && widget->isVisible())
            return qobject_cast<QDialog *>(widget);
    return nullptr;
}

// Tests compare this list with an exact expected list, which proves that exactly one update window
// is showing and that the checking window has closed.
QStringList visibleUpdateWindows()
{
    QStringList names;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->objectName().startsWith(QLatin1String("update")))
            names << widget->objectName();
    return names;
}

// Returns an empty string when the window or its "message" label is missing, so the contains()
// checks fail instead of crashing.
QString messageOf(QDialog *window)
{
    auto *label = window ? window->findChild<QLabel *>(QStringLiteral("message")) : nullptr;
    return label ? label->text() : QString();
}

// Hidden files are included, so a dot-named partial file left behind counts as a leftover.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// The threads that the window's thread started itself, which bear its name (Qt's and the
// libraries' own threads are named apart): here, those of the framework's file work.
int threadsOfTheWindowsThread()
{
    // Reads a comm file whole. The text is compared raw on both sides, trailing newline included,
    // so no trimming is needed.
    const auto nameOf = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // On Linux, a new thread's name is copied from the thread that starts it, so threads the GUI
    // thread starts carry the process name unless renamed.
    const QByteArray name = nameOf(QStringLiteral("/proc/self/comm"));
    const QString self = QString::number(QCoreApplication::applicationPid());
    int count = 0;
    // Lists the thread ids under /proc/self/task; the id equal to the process id is the main
    // thread itself and is skipped.
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (task != self && nameOf(QStringLiteral("/proc/self/task/%1/comm").arg(task)) == name)
            ++count;
    return count;
}

// Follows CacheLocation, so it moves when cacheOnAnotherFileSystem changes XDG_CACHE_HOME.
QString cacheFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("Updates"));
}

// The URL and the length are raw text, so rows can announce a wrong length or point at a refused
// address.
struct Enclosure {
    QByteArray url;
    QByteArray length;
    QByteArray signature; // empty: none
};

// Builds a one-item feed. The release-notes link and the signature attribute are left out when
// empty, which is how the "missing signature" row is made.
QByteArray appcast(const QByteArray &version, const QByteArray &shortVersion, const Enclosure &enclosure,
                   const QByteArray &notesUrl = {})
{
    QByteArray item = "<item><title>Velantoris " + shortVersion + "</title>"
                      "<sparkle:version>" + version + "</sparkle:version>"
                      "<sparkle:shortVersionString>" + shortVersion + "</sparkle:shortVersionString>";
    if (!notesUrl.isEmpty())
        item += "<sparkle:releaseNotesLink>" + notesUrl + "</sparkle:releaseNotesLink>";
    // The length goes in as given, unchecked, so a mismatch with the served bytes is possible on
    // purpose.
    item += "<enclosure url=\"" + enclosure.url + "\" length=\"" + enclosure.length
        + "\" type=\"application/gzip\"";
    if (!enclosure.signature.isEmpty())
        item += " sparkle:edSignature=\"" + enclosure.signature + "\"";
    item += "/></item>";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
           "<channel><title>Velantoris</title>"
        + item + "</channel></rss>\n";
}

// Work in one stop of the event loop beyond this is a stall: more than a pause of the
// machine's host adds to a thread's processor time. A wait of the window's thread (for the
// framework's file thread, for the network) is no work: on the wall clock, a stop beyond
// the longest the machine makes is a stall too. A case runs twice, a window each: a stall
// of the framework's making comes back in both.
constexpr qint64 kStallWorkMs = 100;
// Higher than the work limit, because a stop measured on the wall clock also contains legitimate
// waits.
constexpr qint64 kStallWallMs = 200;
// The rounds of the release-notes test; a stall must come back in each of them to count.
constexpr int kRounds = 2;
// A big update is checked for seconds, long enough that a pause of the machine lands in
// every round now and then: it is installed three times, and a stall counts when it comes
// back in all of them, as a wait for its check does.
constexpr int kBigUpdateRounds = 3;
// Passed to stallRepeats only by the big-update test; the release-notes test uses the default.
constexpr double kEveryRound = 0.9;

// 20,000 lines of 12 bytes plus 88,890 digits, 328,890 bytes in all. Being deterministic, its size
// can be named in an expected error message before anything is served.
QByteArray payload()
{
    QByteArray data;
    for (int i = 0; i < 20000; ++i)
        data += "Velantoris " + QByteArray::number(i) + '\n';
    return data;
}

// The update cache moved to a tmpfs, another file system than the Downloads folder's; null
// where there is none.
std::unique_ptr<QTemporaryDir> cacheOnAnotherFileSystem()
{
    // /dev/shm is normally a tmpfs. If the directory cannot be made there, null is returned and
    // callers skip the row.
    auto dir = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/velantoris-cache-XXXXXX"));
    if (!dir->isValid())
        return nullptr;
    // QStandardPaths reads XDG_CACHE_HOME on Linux, so cacheFolder() now lies on the tmpfs.
    // Callers unset it through a scope guard, and the directory is removed when the returned
    // pointer is destroyed.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir->path()));
    return dir;
}
} // namespace

class SparkleUpdaterTest : public QObject
{
    Q_OBJECT

    QLibrary m_library;
    // Null until initTestCase resolves it from the loaded library.
    UpdaterPluginFactory m_factory = nullptr;
    // Replaced in init for each test, so every test starts from a fresh info file.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppcastServer> m_server;
    RecordingListener m_listener;
    // Created by createUpdater in each test and reset first in cleanup, before its windows are
    // deleted.
    std::unique_ptr<UpdaterPlugin::Updater> m_updater;
    TestKey m_key;
    // A self-signed identity trusted for this process only, so the test's https server is
    // accepted.
    SelfSignedCertificate m_identity;

    // The INI info file the updater is given through HostInfo; it lives in the per-test directory.
    QString infoPath() const { return m_dir->filePath(QStringLiteral("Velantoris.info")); }

    // Stall timeouts are shortened only where a stall is the case under test.
    void writeInfo(const QUrl &feed, const QByteArray &publicKey, int stallMs = 0)
    {
        QSettings info(infoPath(), QSettings::IniFormat);
        info.setValue(QStringLiteral("Bundle/Name"), QStringLiteral("Velantoris"));
        info.setValue(QStringLiteral("Bundle/Version"), QStringLiteral("1.0.0.1"));
        info.setValue(QStringLiteral("Bundle/ShortVersion"), QStringLiteral("1.0.0"));
        info.setValue(QStringLiteral("Update/FeedURL"), feed.toString());
        info.setValue(QStringLiteral("Update/PublicEDKey"), QString::fromLatin1(publicKey));
        // Written only when asked for, so every other test runs with the framework's own timeout.
        if (stallMs > 0)
            info.setValue(QStringLiteral("Update/StallTimeoutMs"), stallMs);
        // Flushes to disk so the updater created afterwards reads these values.
        info.sync();
    }

    void createUpdater()
    {
        // The factory comes from the library loaded at run time; it gets the info file's path and
        // the listener that records the reports.
        m_updater.reset(m_factory(UpdaterPlugin::HostInfo{infoPath()}, &m_listener));
    }

    // Serves an update of the given bytes, announced by the feed as the item 1.1.
    void serveUpdate(const QByteArray &served, const Enclosure &enclosure)
    {
        m_server->serve("/Velantoris-1.1.tar.gz", {200, served, "application/gzip"});
        m_server->serve("/appcast.xml", {200, appcast("1.1.0.1", "1.1", enclosure)});
    }

    // Checks, waits for the offer and clicks Install.
    void checkAndInstall()
    {
        m_updater->checkForUpdates();
        // The offer only appears after the feed arrives over the event loop, hence the polling.
        QTRY_VERIFY(visibleWindow(QStringLiteral("updateAlertWindow")));
        auto *install = visibleWindow(QStringLiteral("updateAlertWindow"))->findChild<QPushButton *>(QStringLiteral("install"));
        QVERIFY(install);
        QTest::mouseClick(install, Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_key.isValid());
        QVERIFY(m_identity.isValid());
        // Must run before any https connection, so that the self-signed server is accepted.
        m_identity.trustForThisProcess();
        // The library is loaded from beside the test executable.
        m_library.setFileName(QCoreApplication::applicationDirPath()
                              + QStringLiteral("/Sparkle.framework/libSparkle.so"));
        QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
        // The symbol named by UPDATER_PLUGIN_FACTORY is resolved by name and cast to the factory
        // type.
        m_factory = reinterpret_cast<UpdaterPluginFactory>(m_library.resolve(UPDATER_PLUGIN_FACTORY));
        QVERIFY(m_factory);
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // A new server for each test, so requests() and connections() count from zero.
        m_server = std::make_unique<AppcastServer>();
        QVERIFY(m_server->isListening());
        // Clears events and recorded items from the previous test.
        m_listener = RecordingListener();
        writeInfo(m_server->url("/appcast.xml"), m_key.publicKeyBase64());
        // Downloads and the cache are emptied, so each file-count assertion starts from nothing.
        QDir(RecordingListener::downloadsFolder()).removeRecursively();
        QDir(cacheFolder()).removeRecursively();
    }

    void cleanup()
    {
        // The updater goes first so it can report nothing more; then any update window it left is
        // deleted so the next test's visibleWindow cannot find it; the server goes last.
        m_updater.reset();
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName().startsWith(QLatin1String("update")))
                delete widget;
        m_server.reset();
    }

    void newerVersionIsOffered()
    {
        // The notes page links a style sheet and a picture on the same server; later the test
        // checks that neither is ever requested.
        m_server->serve("/notes.html",
                        {200,
                         "<html><head><link rel=\"stylesheet\" href=\"" + m_server->url("/style.css").toEncoded()
                             + "\"></head><body><h1>What is new</h1><p>Faster reading.</p><img src=\""
                             + m_server->url("/pixel.png").toEncoded() + "\"></body></html>",
                         "text/html; charset=utf-8"});
        // The enclosure's remote host is never fetched here, because the test clicks Later.
        m_server->serve("/appcast.xml",
                        {200, appcast("1.1.0.1", "1.1",
                                      {"https://www.brunelvast.example/Velantoris-1.1.tar.gz", "1234", "c2ln"},
                                      m_server->url("/notes.html").toEncoded())});
        createUpdater();
        m_updater->checkForUpdates();
        // Right after the call no report has arrived, yet the checking window already shows: the
        // window opens synchronously and the reports come later.
        QVERIFY(m_listener.events.isEmpty()); // reports come from the event loop
        QVERIFY(visibleWindow(QStringLiteral("updateCheckingWindow")));

        QTRY_COMPARE(m_listener.events, QStringList({"didFinishLoadingAppcast", "didFindValidUpdate"}));
        QCOMPARE(m_listener.appcastItems, 1);
        QCOMPARE(m_listener.found.title, "Velantoris 1.1");
        QCOMPARE(m_listener.found.versionString, "1.1.0.1");
        QCOMPARE(m_listener.found.displayVersionString, "1.1");
        QCOMPARE(m_listener.found.signature, "c2ln");
        // The enclosure's "1234" is parsed to a number.
        QCOMPARE(m_listener.found.contentLength, 1234);

        QTRY_VERIFY(visibleWindow(QStringLiteral("updateAlertWindow")));
        QDialog *alert = visibleWindow(QStringLiteral("updateAlertWindow"));
        // The checking window has closed by the time the offer shows.
        QVERIFY(!visibleWindow(QStringLiteral("updateCheckingWindow")));
        const QString versions = alert->findChild<QLabel *>(QStringLiteral("versions"))->text();
        // The versions label must name both the new short version and the installed short version
        // 1.0.0.
        QVERIFY2(versions.contains("1.1") && versions.contains("1.0.0"), qPrintable(versions));
        auto *notes = alert->findChild<QPlainTextEdit *>(QStringLiteral("releaseNotes"));
        QVERIFY(notes);
        // The notes load after the window opens, so their text is polled for.
        QTRY_VERIFY(notes->toPlainText().contains(QLatin1String("Faster reading.")));
        // Laid out and painted: the notes' picture and style sheet were still never asked for.
        notes->document()->size();
        alert->grab();
        QCoreApplication::processEvents();
        QVERIFY(!m_server->requests().contains("/pixel.png"));
        QVERIFY(!m_server->requests().contains("/style.css"));

        // Later closes the offer without another report: the event count stays at 2.
        QTest::mouseClick(alert->findChild<QPushButton *>(QStringLiteral("later")), Qt::LeftButton);
        QTRY_VERIFY(!visibleWindow(QStringLiteral("updateAlertWindow")));
        QCOMPARE(m_listener.events.size(), 2);
    }

    // Columns: the notes' path (its extension picks the content type), the body, text that must
    // show and text that must not.
    void hostileReleaseNotesShowWithoutStoppingTheWindow_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("notes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("hidden");
        // Wraps "Deep inside" in depth copies of the opening tags and the matching closing ones.
        const auto nested = [](const char *open, const char *close, int depth) {
            return QByteArray(open).repeated(depth) + "Deep inside" + QByteArray(close).repeated(depth);
        };
        QTest::newRow("30 nested tables")
            << QByteArray("/notes.html") << nested("<table><tr><td>", "</td></tr></table>", 30)
            << "Deep inside" << "<td>";
        // 33 bytes of tags per level: 20,000 levels make about 660,000 bytes, under the 1 MiB
        // checked below.
        QTest::newRow("20,000 nested tables")
            << QByteArray("/notes.html") << nested("<table><tr><td>", "</td></tr></table>", 20000)
            << "Deep inside" << "<td>";
        // List items must show with a bullet before them.
        QTest::newRow("20,000 nested lists")
            << QByteArray("/notes.html") << nested("<ul><li>", "</li></ul>", 20000) << "\u2022 Deep inside"
            << "<li>";
        // 200,000 copies of "word " make 1,000,000 bytes, with no line break at all.
        QTest::newRow("a megabyte on one line")
            << QByteArray("/notes.html") << "<p>" + QByteArray("word ").repeated(200000) + "end</p>"
            << "word word" << "<p>";
        // The ampersands must show as literal text, and never as "amp" escapes.
        QTest::newRow("a million ampersands")
            << QByteArray("/notes.html") << "<p>Faster</p>" + QByteArray(1000000, '&') << "Faster\n\n&&&&" << "amp";
        // The attribute never closes, so none of the million '>' characters may show; the text
        // before it must.
        QTest::newRow("a tag that never ends")
            << QByteArray("/notes.html") << "<p>Faster reading</p><a title=\"" + QByteArray(1000000, '>')
            << "Faster reading" << ">";
        // The comment never closes and swallows everything after it, so "x" must never show.
        QTest::newRow("a comment that never ends")
            << QByteArray("/notes.html") << "<p>Faster reading</p><!--" + QByteArray("<p>x</p>").repeated(100000)
            << "Faster reading" << "x";
        // Title, style and script contents are dropped; named and numeric references are turned
        // into their characters, &nbsp; into a plain space; list items get bullets.
        QTest::newRow("scripts, styles and entities")
            << QByteArray("/notes.html")
            << QByteArray("<html><head><title>Notes</title><style>p{color:red}</style></head><body>"
                          "<h1>What&#39;s new</h1><script>alert(1)</script><ul><li>Faster&nbsp;reading"
                          "<li>Fewer &lt;bugs&gt; &amp; more &#x263A;</ul></body></html>")
            << "What's new\n\n\u2022 Faster reading\n\u2022 Fewer <bugs> & more \u263a" << "alert";
        // Plain text shows as it stands: the tags stay and no bullets appear. At 22 bytes a line,
        // 45,000 lines make 990,000 bytes.
        QTest::newRow("plain text, a megabyte of lines")
            << QByteArray("/notes.txt") << QByteArray("<b>Faster</b> reading\n").repeated(45000)
            << "<b>Faster</b> reading\n<b>Faster</b> reading" << "\u2022";
    }
    void hostileReleaseNotesShowWithoutStoppingTheWindow()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, notes);
        QFETCH(QString, shown);
        QFETCH(QString, hidden);
        // The row bodies must stay within 1 MiB (1,048,576 bytes).
        QVERIFY(notes.size() <= 1024 * 1024); // within what the framework reads
        m_server->serve(path, {200, notes, path.endsWith(".html") ? "text/html" : "text/plain; charset=utf-8"});
        m_server->serve("/appcast.xml",
                        {200, appcast("1.1.0.1", "1.1",
                                      {"https://www.brunelvast.example/Velantoris-1.1.tar.gz", "1234", "c2ln"},
                                      m_server->url(path).toEncoded())});
        createUpdater();

        // Shown twice: a check, the notes, Later, and again.
        EventLoopStopMeter meter;
        // The meter starts in the first round and resumes in the next one, so the time spent
        // clicking Later and closing between rounds is never measured.
        for (int round = 0; round < kRounds; ++round) {
            if (round == 0)
                meter.start();
            else
                meter.resume();
            m_updater->checkForUpdates();
            QTRY_VERIFY(visibleWindow(QStringLiteral("updateAlertWindow")));
            QDialog *alert = visibleWindow(QStringLiteral("updateAlertWindow"));
            auto *text = alert->findChild<QPlainTextEdit *>(QStringLiteral("releaseNotes"));
            QVERIFY(text);
            QTRY_VERIFY_WITH_TIMEOUT(text->toPlainText().contains(shown), 30000);
            // The meter keeps running over these 300 ms, so layout and painting of the notes are
            // measured too.
            QTest::qWait(300); // laid out and painted meanwhile
            // Stopped before the text check and the Later click, so only the check-to-painted span
            // counts.
            meter.stop();
            QVERIFY2(!text->toPlainText().contains(hidden), qPrintable(text->toPlainText().left(200)));
            QTest::mouseClick(alert->findChild<QPushButton *>(QStringLiteral("later")), Qt::LeftButton);
            QTRY_VERIFY(!visibleWindow(QStringLiteral("updateAlertWindow")));
        }
        qInfo("release notes of %lld bytes: %s", qint64(notes.size()), qPrintable(meter.figures()));
        // A stall fails only when it repeats across the rounds, both in processor time and on the
        // wall clock.
        QVERIFY2(!meter.stallRepeats(kStallWorkMs, EventLoopStopMeter::Work), qPrintable(meter.figures()));
        QVERIFY2(!meter.stallRepeats(kStallWallMs, EventLoopStopMeter::Wall), qPrintable(meter.figures()));
    }

    // The feed offers exactly the installed version, so no update is found. No signature is
    // needed, since nothing is downloaded.
    void sameVersionIsUpToDate()
    {
        m_server->serve("/appcast.xml",
                        {200, appcast("1.0.0.1", "1.0.0", {"https://www.brunelvast.example/x.tar.gz", "10", {}})});
        createUpdater();
        m_updater->checkForUpdates();
        QTRY_COMPARE(m_listener.events, QStringList({"didFinishLoadingAppcast", "updaterDidNotFindUpdate"}));
        QTRY_VERIFY(visibleWindow(QStringLiteral("updateUpToDateWindow")));
        QDialog *window = visibleWindow(QStringLiteral("updateUpToDateWindow"));
        // The up-to-date message names the installed short version.
        QVERIFY2(messageOf(window).contains("1.0.0"), qPrintable(messageOf(window)));
        QCOMPARE(visibleUpdateWindows(), QStringList{"updateUpToDateWindow"});
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("ok")), Qt::LeftButton);
        QTRY_VERIFY(visibleUpdateWindows().isEmpty());
    }

    // An information check finds the update and reports it to the listener, but shows no window at
    // all.
    void informationCheckShowsNothing()
    {
        m_server->serve("/appcast.xml",
                        {200, appcast("1.1.0.1", "1.1", {"https://www.brunelvast.example/x.tar.gz", "10", {}})});
        createUpdater();
        m_updater->checkForUpdateInformation();
        QTRY_COMPARE(m_listener.events, QStringList({"didFinishLoadingAppcast", "didFindValidUpdate"}));
        // Gives any queued window the chance to show before the test asserts that none did.
        QCoreApplication::processEvents();
        QCOMPARE(visibleUpdateWindows(), QStringList());
    }

    void feedFailuresEndInAnErrorWindow_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("announceLength");
        QTest::addColumn<bool>("stall");
        QTest::addColumn<QString>("errorPart");
        QTest::addColumn<QByteArray>("location");
        const QByteArray good = appcast("1.1.0.1", "1.1", {"https://www.brunelvast.example/x.tar.gz", "10", {}});
        // The XML header, then 5 MiB of spaces and no channel. Only the size limit can refuse it
        // first, whether the length is announced or the bytes have to be counted as they arrive.
        const QByteArray fiveMegabytes = good.left(good.indexOf("<channel>")) + QByteArray(5 * 1024 * 1024, ' ');
        QTest::newRow("404") << 404 << QByteArray("no such feed") << true << false << "404" << QByteArray();
        QTest::newRow("500") << 500 << QByteArray() << true << false << "500" << QByteArray();
        QTest::newRow("truncated XML") << 200 << good.left(good.size() / 2) << true << false << "not valid" << QByteArray();
        QTest::newRow("billion laughs") << 200 << QByteArray(
            "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n"
            "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
            "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">\n"
            "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n]>\n"
            "<rss><channel><item><title>&lol3;</title></item></channel></rss>\n")
                                        << true << false << "document type" << QByteArray();
        QTest::newRow("5 MB announced") << 200 << fiveMegabytes << true << false << "larger than allowed" << QByteArray();
        QTest::newRow("5 MB unannounced") << 200 << fiveMegabytes << false << false << "larger than allowed" << QByteArray();
        // The server never answers; the row shortens the framework's stall timeout to 1000 ms
        // below.
        QTest::newRow("stalled server") << 200 << QByteArray() << true << true << "did not answer in time" << QByteArray();
        QTest::newRow("not an appcast") << 200 << QByteArray("<html><body>Parked domain</body></html>") << true
                                        << false << "not an RSS" << QByteArray();
        QTest::newRow("sent on to plain http elsewhere")
            << 302 << QByteArray() << true << false << "not allowed" << QByteArray("http://127.0.0.2/appcast.xml");
        // The message must quote the refused address itself.
        QTest::newRow("sent on to a file")
            << 302 << QByteArray() << true << false << "address that is not allowed (file:///etc/passwd)"
            << QByteArray("file:///etc/passwd");
        // Redirects to its own path forever; the framework must give up with "kept sending the
        // request on".
        QTest::newRow("sent on in a loop")
            << 302 << QByteArray() << true << false << "kept sending the request on" << QByteArray("/appcast.xml");
    }
    void feedFailuresEndInAnErrorWindow()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, announceLength);
        QFETCH(bool, stall);
        QFETCH(QString, errorPart);
        QFETCH(QByteArray, location);
        // Fields in order: status, body, content type, stall, whether the length is announced, and
        // the redirect target.
        AppcastServer::Response response{status, body, "application/rss+xml", stall, announceLength, location};
        m_server->serve("/appcast.xml", response);
        if (stall)
            writeInfo(m_server->url("/appcast.xml"), m_key.publicKeyBase64(), 1000);
        createUpdater();

        // The 10 ms timer counts ticks during the wait; a check that blocked the GUI thread would
        // leave the count at zero.
        int heartbeats = 0;
        QTimer heartbeat;
        connect(&heartbeat, &QTimer::timeout, this, [&heartbeats] { ++heartbeats; });
        heartbeat.start(10);
        m_updater->checkForUpdates();
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindow(QStringLiteral("updateErrorWindow")), 30000);
        if (stall)
            QVERIFY(heartbeats > 0); // the event loop ran all along the stall
        QDialog *window = visibleWindow(QStringLiteral("updateErrorWindow"));
        QVERIFY2(messageOf(window).contains(errorPart), qPrintable(messageOf(window)));
        // A failed feed produces no listener report at all, not even didFinishLoadingAppcast.
        QCOMPARE(m_listener.events, QStringList());
        QCOMPARE(visibleUpdateWindows(), QStringList{"updateErrorWindow"});
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("ok")), Qt::LeftButton);
        QTRY_VERIFY(visibleUpdateWindows().isEmpty());
    }

    void plainHttpElsewhereIsRefusedWithoutConnecting()
    {
        // Listens on every address, so that 127.0.0.2 would reach it.
        AppcastServer everywhere(QHostAddress::AnyIPv4);
        QVERIFY(everywhere.isListening());
        everywhere.serve("/appcast.xml",
                         {200, appcast("1.1.0.1", "1.1", {"https://www.brunelvast.example/x.tar.gz", "10", {}})});
        writeInfo(everywhere.url("/appcast.xml", QStringLiteral("127.0.0.2")), m_key.publicKeyBase64());
        createUpdater();
        m_updater->checkForUpdates();
        QTRY_VERIFY(visibleWindow(QStringLiteral("updateErrorWindow")));
        const QString message = messageOf(visibleWindow(QStringLiteral("updateErrorWindow")));
        QVERIFY2(message.contains("not allowed"), qPrintable(message));
        QCOMPARE(m_listener.events, QStringList());
        // Zero connections shows the address was refused before any connect was tried.
        QCOMPARE(everywhere.connections(), 0);

        // The address did lead to the server: the refusal, not the route, kept it away.
        QTcpSocket probe;
        // A direct connection does arrive, so the zero above cannot come from an unreachable
        // address.
        probe.connectToHost(QStringLiteral("127.0.0.2"), everywhere.port());
        QTRY_COMPARE(everywhere.connections(), 1);
    }

    void aCheckWhileOneRunsIsIgnoredAndCancelReportsNothing()
    {
        // A stalled feed keeps the first check running.
        m_server->serve("/appcast.xml", {200, {}, "application/rss+xml", true});
        createUpdater();
        m_updater->checkForUpdates();
        m_updater->checkForUpdates();
        m_updater->checkForUpdateInformation();
        // The second check and the information check, made while the first runs, are ignored: the
        // server sees one request.
        QTRY_COMPARE(m_server->requests().size(), 1);
        QDialog *checking = visibleWindow(QStringLiteral("updateCheckingWindow"));
        QVERIFY(checking);
        // Cancel closes every update window and reports nothing; events are checked below to hold
        // only the next check's reports.
        QTest::mouseClick(checking->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
        QTRY_VERIFY(visibleUpdateWindows().isEmpty());

        // Cancelled, the updater takes the next check.
        m_server->serve("/appcast.xml",
                        {200, appcast("1.0.0.1", "1.0.0", {"https://www.brunelvast.example/x.tar.gz", "10", {}})});
        m_updater->checkForUpdates();
        QTRY_VERIFY(visibleWindow(QStringLiteral("updateUpToDateWindow")));
        QCOMPARE(m_listener.events, QStringList({"didFinishLoadingAppcast", "updaterDidNotFindUpdate"}));
        // The first request plus the one after Cancel: exactly two.
        QCOMPARE(m_server->requests().size(), 2);
    }

    void redirectOnThisComputerIsFollowed()
    {
        // A chain of them, each judged from where the one before led.
        m_server->serve("/appcast.xml", {302, {}, "text/plain", false, true, "/old/appcast.xml"});
        // "../older/appcast.xml" is resolved against /old/appcast.xml, giving /older/appcast.xml.
        m_server->serve("/old/appcast.xml", {301, {}, "text/plain", false, true, "../older/appcast.xml"});
        m_server->serve("/older/appcast.xml", {307, {}, "text/plain", false, true, "/moved/appcast.xml"});
        m_server->serve("/moved/appcast.xml",
                        {200, appcast("1.0.0.1", "1.0.0", {"https://www.brunelvast.example/x.tar.gz", "10", {}})});
        createUpdater();
        m_updater->checkForUpdates();
        QTRY_COMPARE(m_listener.events, QStringList({"didFinishLoadingAppcast", "updaterDidNotFindUpdate"}));
        // The exact path of each hop, in order, shows that each relative target was resolved from
        // the hop before it.
        QCOMPARE(m_server->requests(), QList<QByteArray>({"/appcast.xml", "/old/appcast.xml",
                                                          "/older/appcast.xml", "/moved/appcast.xml"}));
    }

    void redirectsFromHttpsDownToHttpAreRefused_data()
    {
        QTest::addColumn<bool>("feedSentDown");
        QTest::addColumn<bool>("updateSentDown");
        QTest::newRow("https throughout") << false << false;
        QTest::newRow("feed sent down to http") << true << false;
        QTest::newRow("update sent down to http") << false << true;
    }
    void redirectsFromHttpsDownToHttpAreRefused()
    {
        // The feed and the update are on an https server of the test's own, each behind a
        // redirect; the plain http server on this computer, which the rules would let the
        // framework reach directly, serves them too: it must never be asked for them.
        AppcastServer tls(m_identity.serverConfiguration());
        QVERIFY(tls.isListening());
        QFETCH(bool, feedSentDown);
        QFETCH(bool, updateSentDown);
        // The payload is signed with the run's key, and its exact length is announced.
        const QByteArray data = payload();
        const QByteArray feed = appcast("1.1.0.1", "1.1",
                                        {tls.url("/download/Velantoris-1.1.tar.gz").toEncoded(),
                                         QByteArray::number(data.size()), m_key.signBase64(data)});
        // Both servers serve the same feed and file, so a followed downgrade would still succeed;
        // only the plain server's empty request log shows it never happened.
        for (AppcastServer *server : {&tls, m_server.get()}) {
            server->serve("/feed/appcast.xml", {200, feed});
            server->serve("/Velantoris-1.1.tar.gz", {200, data, "application/gzip"});
        }
        // The redirect goes to the plain server when the row sends the feed down, and stays on
        // https otherwise.
        tls.serve("/appcast.xml", {302, {}, "text/plain", false, true,
                                   (feedSentDown ? *m_server : tls).url("/feed/appcast.xml").toEncoded()});
        tls.serve("/download/Velantoris-1.1.tar.gz",
                  {302, {}, "text/plain", false, true,
                   (updateSentDown ? *m_server : tls).url("/Velantoris-1.1.tar.gz").toEncoded()});
        writeInfo(tls.url("/appcast.xml"), m_key.publicKeyBase64());
        createUpdater();

        // A refused feed never reaches an offer, so there is nothing to click Install on.
        if (feedSentDown)
            m_updater->checkForUpdates();
        else
            checkAndInstall();
        const bool refused = feedSentDown || updateSentDown;
        const QString outcome = refused ? QStringLiteral("updateErrorWindow") : QStringLiteral("updateDownloadedWindow");
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindow(outcome), 30000);
        // The plain server is never asked for anything, in any row, including the https-only one.
        QCOMPARE(m_server->requests(), QList<QByteArray>());
        if (!refused)
            return;
        const QString message = messageOf(visibleWindow(outcome));
        QVERIFY2(message.contains("from https down to plain http"), qPrintable(message));
        QVERIFY(!m_listener.events.contains("willInstallUpdate"));
        // A refused update leaves no file, neither in Downloads nor in the cache.
        QCOMPARE(filesIn(RecordingListener::downloadsFolder()), QStringList());
        QCOMPARE(filesIn(cacheFolder()), QStringList());
    }

    // The updater is destroyed while its feed request is stalled.
    void destroyingTheUpdaterMidCheckReportsNothing()
    {
        m_server->serve("/appcast.xml", {200, {}, "application/rss+xml", true});
        createUpdater();
        m_updater->checkForUpdates();
        QTRY_COMPARE(m_server->requests().size(), 1);
        m_updater.reset();
        // Delivers anything queued, so a late report or window would show up in the checks that
        // follow.
        QCoreApplication::processEvents();
        QVERIFY(visibleUpdateWindows().isEmpty());
        QCOMPARE(m_listener.events, QStringList());
    }

    void unusableInfoFileIsReportedByTheCheck_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("missing file") << QString() << QString() << "missing";
        // Eight base64 characters decode to at most 6 bytes, too few for a 32-byte key.
        QTest::newRow("short key") << "Update/PublicEDKey" << "c2hvcnQ=" << "key";
        QTest::newRow("key not base64") << "Update/PublicEDKey" << "%%%%" << "key";
        QTest::newRow("no feed") << "Update/FeedURL" << "" << "feed";
        QTest::newRow("no version") << "Bundle/Version" << "" << "version";
    }
    void unusableInfoFileIsReportedByTheCheck()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, errorPart);
        // An empty key removes the info file itself.
        if (key.isEmpty()) {
            QVERIFY(QFile::remove(infoPath()));
        } else {
            // QSettings writes when it goes out of scope at the end of this block, before the
            // updater is created.
            QSettings info(infoPath(), QSettings::IniFormat);
            info.setValue(key, value);
        }
        createUpdater();
        // The updater is still created from an unusable info file; the fault surfaces only when a
        // check runs.
        QVERIFY(m_updater);
        m_updater->checkForUpdates();
        QTRY_VERIFY(visibleWindow(QStringLiteral("updateErrorWindow")));
        const QString message = messageOf(visibleWindow(QStringLiteral("updateErrorWindow")));
        QVERIFY2(message.contains(errorPart), qPrintable(message));
        // The check fails before any connection is made.
        QCOMPARE(m_server->connections(), 0);
        QCOMPARE(m_listener.events, QStringList());
    }

    void signedUpdateLandsInDownloads_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("cacheElsewhere");
        QTest::newRow("free name") << QString() << "Velantoris-1.1.tar.gz" << false;
        // The number goes in before ".tar.gz", so the double extension stays whole.
        QTest::newRow("name taken") << "Velantoris-1.1.tar.gz" << "Velantoris-1.1 (1).tar.gz" << false;
        QTest::newRow("cache on another file system") << "Velantoris-1.1.tar.gz" << "Velantoris-1.1 (1).tar.gz"
                                                      << true;
    }
    void signedUpdateLandsInDownloads()
    {
        QFETCH(QString, existing);
        QFETCH(QString, expected);
        QFETCH(bool, cacheElsewhere);
        // With the cache elsewhere the file cannot move by a link: it is copied into a name
        // that must not exist.
        std::unique_ptr<QTemporaryDir> otherCache;
        // A cache elsewhere needs a tmpfs; without one, the row is skipped.
        if (cacheElsewhere && !(otherCache = cacheOnAnotherFileSystem()))
            QSKIP("no tmpfs at /dev/shm");
        // XDG_CACHE_HOME is unset on every exit, whether or not this row set it.
        const auto restoreCache = qScopeGuard([] { qunsetenv("XDG_CACHE_HOME"); });
        const QString downloads = RecordingListener::downloadsFolder();
        if (!existing.isEmpty()) {
            QVERIFY(QDir().mkpath(downloads));
            QFile keep(QDir(downloads).filePath(existing));
            QVERIFY(keep.open(QIODevice::WriteOnly));
            // The user's file must come through unchanged (checked below).
            keep.write("the user's own file");
        }
        const QByteArray data = payload();
        serveUpdate(data, {m_server->url("/Velantoris-1.1.tar.gz").toEncoded(),
                           QByteArray::number(data.size()), m_key.signBase64(data)});
        createUpdater();
        checkAndInstall();
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindow(QStringLiteral("updateDownloadedWindow")), 30000);
        QCOMPARE(m_listener.events,
                 QStringList({"didFinishLoadingAppcast", "didFindValidUpdate", "willInstallUpdate"}));
        QCOMPARE(m_listener.installed.versionString, "1.1.0.1");
        // At willInstallUpdate, Downloads holds only the user's own file, if any: the update lands
        // after the host is told.
        QCOMPARE(m_listener.filesInDownloadsAtWillInstall, existing.isEmpty() ? 0 : 1);

        const QString path = QDir(downloads).filePath(expected);
        QFile landed(path);
        QVERIFY(landed.open(QIODevice::ReadOnly));
        QVERIFY(landed.readAll() == data);
        const QFileInfo info(path);
        // The result is a regular file, not a link into the cache.
        QVERIFY(info.isFile() && !info.isSymLink());
        QVERIFY(!info.isExecutable());
        // No execute bit for owner, group or others.
        QCOMPARE(landed.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ExeUser),
                 QFile::Permissions());
        if (!existing.isEmpty()) {
            QFile keep(QDir(downloads).filePath(existing));
            QVERIFY(keep.open(QIODevice::ReadOnly));
            QCOMPARE(keep.readAll(), QByteArray("the user's own file"));
        }
        const QString message = messageOf(visibleWindow(QStringLiteral("updateDownloadedWindow")));
        // The message gives the full path, including any " (1)".
        QVERIFY2(message.contains(path), qPrintable(message));
        // The cache is empty once the update has landed.
        QCOMPARE(filesIn(cacheFolder()), QStringList());
    }

    void bigUpdateIsCheckedWithoutStoppingTheWindow_data()
    {
        QTest::addColumn<bool>("cacheElsewhere");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("moved by a link") << false << false;
        QTest::newRow("copied from another file system") << true << false;
        QTest::newRow("cancelled while checked") << false << true;
    }
    void bigUpdateIsCheckedWithoutStoppingTheWindow()
    {
        QFETCH(bool, cacheElsewhere);
        QFETCH(bool, cancel);
        // With the cache elsewhere the file cannot move by a link: it is copied into a name
        // that must not exist.
        std::unique_ptr<QTemporaryDir> otherCache;
        if (cacheElsewhere && !(otherCache = cacheOnAnotherFileSystem()))
            QSKIP("no tmpfs at /dev/shm");
        const auto restoreCache = qScopeGuard([] { qunsetenv("XDG_CACHE_HOME"); });
        // Big enough that checking it whole takes far longer than a stop of the machine may
        // last (about 0.7 s here): a window's thread that waited for the check would stop
        // that long.
        QByteArray data(512 * 1024 * 1024, 'v');
        for (qsizetype i = 0; i < data.size(); i += 4096)
            data[i] = char(i / 4096);
        // Signed in memory over the whole 512 MiB.
        serveUpdate(data, {m_server->url("/Velantoris-1.1.tar.gz").toEncoded(),
                           QByteArray::number(data.size()), m_key.signBase64(data)});
        createUpdater();

        // Cancel is clicked as soon as the window says the update is being checked.
        bool cancelled = false;
        // Polls every 5 ms. In the cancel row, Cancel is clicked once per round, as soon as the
        // detail label starts with "Checking", that is, during the signature check.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            QDialog *window = visibleWindow(QStringLiteral("updateDownloadWindow"));
            auto *detail = window ? window->findChild<QLabel *>(QStringLiteral("detail")) : nullptr;
            if (cancel && !cancelled && detail && detail->text().startsWith(QLatin1String("Checking"))) {
                cancelled = true;
                QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
            }
        });
        watch.start(5);
        // Installed again and again, the update taken out of Downloads in between.
        EventLoopStopMeter meter;
        for (int round = 0; round < kBigUpdateRounds; ++round) {
            // Reset each round, so the watcher clicks Cancel again in the next one.
            cancelled = false;
            if (round == 0)
                meter.start();
            else
                meter.resume();
            checkAndInstall();
            if (cancel) {
                // Up to 60 s for the download to reach the check and be cancelled.
                QTRY_VERIFY_WITH_TIMEOUT(cancelled, 60000);
                QVERIFY(visibleUpdateWindows().isEmpty());
                // The updater takes the next check at once.
                m_updater->checkForUpdates();
                QTRY_VERIFY(visibleWindow(QStringLiteral("updateAlertWindow")));
            } else {
                QTRY_VERIFY_WITH_TIMEOUT(visibleWindow(QStringLiteral("updateDownloadedWindow")), 60000);
            }
            // The meter stops before the clean-up between rounds, so clicks and deletions are
            // never measured.
            meter.stop();
            if (round + 1 < kBigUpdateRounds) {
                if (cancel) {
                    QDialog *alert = visibleWindow(QStringLiteral("updateAlertWindow"));
                    QTest::mouseClick(alert->findChild<QPushButton *>(QStringLiteral("later")), Qt::LeftButton);
                } else {
                    QCOMPARE(filesIn(RecordingListener::downloadsFolder()), QStringList{"Velantoris-1.1.tar.gz"});
                    // Downloads is emptied so the next round lands under the same name, not as "
                    // (1)".
                    QDir(RecordingListener::downloadsFolder()).removeRecursively();
                    visibleWindow(QStringLiteral("updateDownloadedWindow"))->close();
                }
                QTRY_VERIFY(visibleUpdateWindows().isEmpty());
            }
        }
        qInfo("an update of %lld MB: %s", qint64(data.size() >> 20), qPrintable(meter.figures()));
        // A cancelled check goes on with nobody waiting for it: once all have ended, with the
        // updater still there, their verdicts have acted on nothing.
        QTRY_VERIFY_WITH_TIMEOUT(threadsOfTheWindowsThread() == 0, 60000);
        QCoreApplication::processEvents();
        m_updater.reset();
        const QStringList landed = filesIn(RecordingListener::downloadsFolder());
        // Cancelled rows leave nothing in Downloads; the others, exactly one file.
        QCOMPARE(landed, cancel ? QStringList() : QStringList{"Velantoris-1.1.tar.gz"});
        QCOMPARE(m_listener.events.contains("willInstallUpdate"), !cancel);
        QCOMPARE(filesIn(cacheFolder()), QStringList());
        // For the big update, a stall fails only when it comes back at the kEveryRound share
        // across the rounds.
        QVERIFY2(!meter.stallRepeats(kStallWorkMs, EventLoopStopMeter::Work, kEveryRound), qPrintable(meter.figures()));
        QVERIFY2(!meter.stallRepeats(kStallWallMs, EventLoopStopMeter::Wall, kEveryRound), qPrintable(meter.figures()));
    }

    void unsafeUpdatesNeverInstall_data()
    {
        // Each row's fault number selects a case of the switch below.
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("flipped byte") << 0 << "signature is not valid";
        QTest::newRow("wrong key") << 1 << "signature is not valid";
        QTest::newRow("missing signature") << 2 << "not signed";
        QTest::newRow("malformed signature") << 3 << "malformed";
        // The payload is 328,890 bytes, so the announced length here is 328,889.
        QTest::newRow("announced shorter") << 4 << QString("longer than the %1 bytes announced").arg(payload().size() - 1);
        // The row only requires the message to contain "where".
        QTest::newRow("announced longer") << 5 << "where";
        QTest::newRow("plain http elsewhere") << 6 << "not allowed";
    }
    void unsafeUpdatesNeverInstall()
    {
        QFETCH(int, fault);
        QFETCH(QString, errorPart);
        const QByteArray data = payload();
        QByteArray served = data;
        Enclosure enclosure{m_server->url("/Velantoris-1.1.tar.gz").toEncoded(),
                            QByteArray::number(data.size()), m_key.signBase64(data)};
        // A second key, used only to sign in the wrong-key row.
        const TestKey otherKey;
        switch (fault) {
        // Flips the lowest bit of the middle byte after the original was signed, so the signature
        // no longer matches what is served.
        case 0: served[served.size() / 2] = char(served[served.size() / 2] ^ 0x01); break;
        case 1: enclosure.signature = otherKey.signBase64(data); break;
        case 2: enclosure.signature.clear(); break;
        // Twenty base64 characters decode to at most 15 bytes, far short of a 64-byte signature,
        // hence "malformed".
        case 3: enclosure.signature = "bm90IGEgc2lnbmF0dXJl"; break;
        case 4: enclosure.length = QByteArray::number(data.size() - 1); break;
        case 5: enclosure.length = QByteArray::number(data.size() + 1); break;
        case 6: enclosure.url = m_server->url("/Velantoris-1.1.tar.gz", QStringLiteral("127.0.0.2")).toEncoded(); break;
        }
        serveUpdate(served, enclosure);
        createUpdater();
        checkAndInstall();
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindow(QStringLiteral("updateErrorWindow")), 30000);
        const QString message = messageOf(visibleWindow(QStringLiteral("updateErrorWindow")));
        QVERIFY2(message.contains(errorPart), qPrintable(message));
        QVERIFY(!m_listener.events.contains("willInstallUpdate"));
        // Any refusal leaves nothing behind, neither in Downloads nor in the cache.
        QCOMPARE(filesIn(RecordingListener::downloadsFolder()), QStringList());
        QCOMPARE(filesIn(cacheFolder()), QStringList());
    }
};

// A full QApplication is created, since the framework's windows are widgets.
QTEST_MAIN(SparkleUpdaterTest)
#include "SparkleUpdaterTest.moc"
