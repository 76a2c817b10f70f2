// What the update framework accepts from a feed: the appcast's items, the documents it
// refuses, which item it offers, and which addresses it fetches at all.
#include "platform/sparkle/AppcastParser.h"
#include "platform/sparkle/UrlPolicy.h"

#include <QtTest>

using namespace SparkleFramework;

namespace {

// Inserts the given items unchanged into an RSS 2.0 channel that declares the framework's XML
// namespace, so `sparkle:` elements resolve. A malformed fragment therefore makes the whole
// document malformed.
QByteArray feed(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">\n"
           "<channel><title>Velantoris</title>\n"
        + items + "</channel></rss>\n";
}

QByteArray item(const QByteArray &version, const QByteArray &minimumSystem = {})
{
    QByteArray text = "<item><title>Version " + version + "</title><sparkle:version>" + version
        + "</sparkle:version>";
    // An empty minimum leaves out the element entirely, so the item has no system requirement at
    // all rather than an empty one.
    if (!minimumSystem.isEmpty())
        text += "<sparkle:minimumSystemVersion>" + minimumSystem + "</sparkle:minimumSystemVersion>";
    return text + "<enclosure url=\"https://example.org/v" + version
        + ".tar.gz\" length=\"10\" type=\"application/gzip\"/></item>\n";
}

} // namespace

// Calls the parser, the item choice and the address rules directly as functions, with no network
// and no windows.
class SparkleAppcastTest : public QObject
{
    Q_OBJECT
private slots:
    // Covers three item forms: the first gives its version data as elements, the second as
    // attributes on the enclosure, and the third has no enclosure.
    void readsItemsInBothForms()
    {
        // The title's surrounding spaces are there to show they are trimmed (checked below).
        const AppcastResult result = parseAppcast(feed(
            "<item><title> Velantoris 2.1 </title>"
            "<sparkle:version>2.1.0.7</sparkle:version>"
            "<sparkle:shortVersionString>2.1</sparkle:shortVersionString>"
            "<sparkle:releaseNotesLink>https://example.org/notes.html</sparkle:releaseNotesLink>"
            "<sparkle:minimumSystemVersion>5.10</sparkle:minimumSystemVersion>"
            "<description><![CDATA[<p>notes</p>]]></description>"
            "<enclosure url=\"https://example.org/Velantoris-2.1.tar.gz\" length=\"12345\""
            " type=\"application/gzip\" sparkle:edSignature=\"c2lnbmF0dXJl\"/></item>"
            "<item><title>Old style</title>"
            "<enclosure url=\"https://example.org/old.tar.gz\" length=\"x\" type=\"application/gzip\""
            " sparkle:version=\"1.5\" sparkle:shortVersionString=\"1.5 beta\"/></item>"
            "<item><title>News only</title><link>https://example.org/</link></item>"));
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        // All three items are kept, including the one without an enclosure: parsing drops nothing,
        // and the choice of what to offer is left to bestUpdate.
        QCOMPARE(result.appcast.items.size(), 3);
        const UpdaterPlugin::AppcastItem &first = result.appcast.items[0];
        QCOMPARE(first.title, "Velantoris 2.1");
        QCOMPARE(first.versionString, "2.1.0.7");
        QCOMPARE(first.displayVersionString, "2.1");
        // The signature stays the base64 text of the attribute; it is not decoded here.
        QCOMPARE(first.signature, "c2lnbmF0dXJl");
        QCOMPARE(first.fileURL, "https://example.org/Velantoris-2.1.tar.gz");
        QCOMPARE(first.contentLength, 12345);
        QCOMPARE(first.mimeType, "application/gzip");
        QCOMPARE(first.releaseNotesURL, "https://example.org/notes.html");
        QCOMPARE(first.minimumSystemVersion, "5.10");
        const UpdaterPlugin::AppcastItem &second = result.appcast.items[1];
        // With no sparkle:version element, the version is read from the enclosure's
        // sparkle:version attribute.
        QCOMPARE(second.versionString, "1.5");
        QCOMPARE(second.displayVersionString, "1.5 beta");
        // A length that is not a number becomes 0 instead of failing the whole document.
        QCOMPARE(second.contentLength, 0); // not a number
        QVERIFY(second.signature.isEmpty());
        // An item without an enclosure parses with an empty fileURL, which is what bestUpdate
        // skips on.
        QVERIFY(result.appcast.items[2].fileURL.isEmpty());
    }

    // item() writes no shortVersionString, so the display version must fall back to
    // sparkle:version.
    void shortVersionDefaultsToVersion()
    {
        const AppcastResult result = parseAppcast(feed(item("3.0")));
        // value(0) yields a default item on an empty list, so a missing item shows as a failed
        // comparison rather than a crash.
        QCOMPARE(result.appcast.items.value(0).displayVersionString, "3.0");
    }

    // Each row pairs a document with a piece of text that the error must contain.
    void refusesUnsafeOrBrokenDocuments_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("errorPart");
        // Three levels of entities, each ten times the one before: c expands to 100 copies of
        // "ha". The row expects a "document type" error, so the DOCTYPE itself is refused,
        // whatever it would expand to.
        QTest::newRow("billion laughs") << QByteArray(
            "<?xml version=\"1.0\"?>\n<!DOCTYPE rss [\n<!ENTITY a \"ha\">\n"
            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n]>\n"
            "<rss><channel><item><title>&c;</title></item></channel></rss>")
                                        << "document type";
        // A DOCTYPE that names an outside file gets the same document-type error as the inline
        // one.
        QTest::newRow("external entity") << QByteArray(
            "<?xml version=\"1.0\"?><!DOCTYPE rss SYSTEM \"file:///etc/passwd\"><rss/>")
                                         << "document type";
        // The first 150 bytes end before the channel closes, so the XML breaks off unfinished.
        QTest::newRow("truncated") << feed(item("2.0")).left(150) << "not valid";
        // The root element is judged as soon as it is read, so this unclosed fragment gets "not an
        // RSS" rather than "not valid".
        QTest::newRow("not xml") << QByteArray("<html><body>Moved</body>") << "not an RSS";
        // The explicit length of 10 keeps the two trailing zero bytes, which the C-string
        // constructor would stop at.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << "not valid";
        QTest::newRow("empty") << QByteArray() << "empty";
        // The entity is never declared and there is no DOCTYPE at all, so this fails as invalid
        // XML rather than as a refused document type.
        QTest::newRow("undefined entity") << feed("<item><title>&bomb;</title></item>") << "not valid";
        // The bound `<=` builds MaxItems + 1 items, one over the limit, each with its own version.
        // The expected text hard-codes 300.
        QByteArray many;
        for (int i = 0; i <= MaxItems; ++i)
            many += item("1." + QByteArray::number(i));
        QTest::newRow("too many items") << feed(many) << "more than 300";
    }
    // Every refusal must also leave the item list empty: no partial appcast comes back with an
    // error.
    void refusesUnsafeOrBrokenDocuments()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, errorPart);
        const AppcastResult result = parseAppcast(document);
        QVERIFY2(result.error.contains(errorPart), qPrintable(result.error));
        QVERIFY(result.appcast.items.isEmpty());
    }

    // The boundary partner of the "too many items" row: exactly MaxItems items are accepted.
    void acceptsTheMostItems()
    {
        QByteArray many;
        for (int i = 0; i < MaxItems; ++i)
            many += item("1." + QByteArray::number(i));
        const AppcastResult result = parseAppcast(feed(many));
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.appcast.items.size(), MaxItems);
    }

    // `expected` is the index, in feed order, of the item bestUpdate should offer, or -1 for none.
    void picksTheNewestUsableItem_data()
    {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QString>("bundleVersion");
        QTest::addColumn<QString>("systemVersion");
        QTest::addColumn<int>("expected");
        // Versions compare part by part as numbers, so 10 > 9 > 2 and "1.10" at index 1 wins.
        // Compared as text, "1.9" would rank above "1.10".
        QTest::newRow("newest wins whatever the order")
            << item("1.2") + item("1.10") + item("1.9") << "1.0" << "6.1" << 1;
        // Only a strictly newer version is offered; an equal one is not.
        QTest::newRow("same version: none") << item("1.0.0.1") << "1.0.0.1" << "6.1" << -1;
        QTest::newRow("only older: none") << item("0.9") + item("1.0") << "1.0.0.1" << "6.1" << -1;
        // The system string with its "-13-amd64" suffix must still rank below 7.0 and at or above
        // 5.0, so the older item, at index 1, is chosen.
        QTest::newRow("system too old for the newest")
            << item("2.0", "7.0") + item("1.5", "5.0") << "1.0" << "6.1.0-13-amd64" << 1;
        // The minimum system version is inclusive: equal counts as enough.
        QTest::newRow("system exactly the minimum") << item("2.0", "6.1") << "1.0" << "6.1" << 0;
        // The 9.0 item is the newest but has no enclosure, so 2.0 at index 1 is offered.
        QTest::newRow("item without enclosure is news only")
            << QByteArray("<item><title>news</title><sparkle:version>9.0</sparkle:version></item>") + item("2.0")
            << "1.0" << "6.1" << 1;
        // A letter suffix after the numbers ranks below the plain version: 1.0b3 is older than
        // 1.0.
        QTest::newRow("beta of the installed version is older") << item("1.0b3") << "1.0" << "6.1" << -1;
    }
    void picksTheNewestUsableItem()
    {
        QFETCH(QByteArray, items);
        QFETCH(QString, bundleVersion);
        QFETCH(QString, systemVersion);
        QFETCH(int, expected);
        const AppcastResult result = parseAppcast(feed(items));
        // Parsing has to succeed first, so a failure here points at bestUpdate and not at the
        // parser.
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(bestUpdate(result.appcast, bundleVersion, systemVersion), expected);
    }

    void fetchesOnlySafeAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://www.brunelvast.example/appcast.xml" << true;
        // Plain http is refused for any host that is not on this computer.
        QTest::newRow("http to another host") << "http://www.brunelvast.example/appcast.xml" << false;
        // For loopback, the port does not matter.
        QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8080/appcast.xml" << true;
        QTest::newRow("http to ::1") << "http://[::1]:8080/appcast.xml" << true;
        // The host name is compared without regard to case.
        QTest::newRow("http to localhost") << "http://LocalHost/appcast.xml" << true;
        QTest::newRow("http to another loopback number") << "http://127.0.0.2/appcast.xml" << false;
        // "localhost" must be the whole host, not a prefix of it.
        QTest::newRow("http to a name starting like localhost") << "http://localhost.evil.example/" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://example.org/appcast.xml" << false;
        QTest::newRow("data") << "data:text/xml,<rss/>" << false;
        // A relative address has no scheme and no host, so it is refused.
        QTest::newRow("relative") << "appcast.xml" << false;
        // https alone is not enough; the host must not be empty.
        QTest::newRow("https without host") << "https:///appcast.xml" << false;
    }
    void fetchesOnlySafeAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(isAllowedUrl(QUrl(url)), allowed);
    }

    void followsOnlySafeRedirects_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https to https") << "https://a.example/x" << "https://b.example/y" << true;
        // A relative target resolves against the original address and so stays https on a.example.
        QTest::newRow("relative") << "https://a.example/x" << "/y" << true;
        QTest::newRow("https down to http") << "https://a.example/x" << "http://127.0.0.1/y" << false;
        // A start that passed the rules does not carry over: the target must pass them on its own.
        QTest::newRow("loopback to another host") << "http://127.0.0.1/x" << "http://b.example/y" << false;
        QTest::newRow("to a file") << "https://a.example/x" << "file:///etc/passwd" << false;
    }
    void followsOnlySafeRedirects()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, allowed);
        QCOMPARE(isAllowedRedirect(QUrl(from), QUrl(to)), allowed);
    }
};

// A QCoreApplication is enough, since nothing here creates widgets.
QTEST_GUILESS_MAIN(SparkleAppcastTest)
#include "SparkleAppcastTest.moc"
