/*
 * Reads an update feed (an RSS document with Sparkle-namespaced elements and attributes) into a
 * list of items, and picks from such a list the newest item this bundle and system may install.
 * parseAppcast walks the tokens itself and hands each item element to readItem, which hands its
 * enclosure to readEnclosure. It returns either the items or an error with no items. bestUpdate
 * ranks items with compareVersions and returns an index into the list.
 */
#include "AppcastParser.h"

#include "VersionComparator.h"

#include <QSysInfo>
#include <QXmlStreamReader>

namespace SparkleFramework {

namespace {

const QLatin1String SparkleNamespace("http://www.andymatuschak.org/xml-namespaces/sparkle");

// Matches only elements in the Sparkle namespace, so an unprefixed element with the same local
// name is not taken.
bool isSparkle(const QXmlStreamReader &xml, QLatin1String name)
{
    return xml.namespaceUri() == SparkleNamespace && xml.name() == name;
}

bool isPlain(const QXmlStreamReader &xml, QLatin1String name)
{
    return xml.namespaceUri().isEmpty() && xml.name() == name;
}

// Keeps only the element's own text, skipping the text of any nested element, with surrounding
// whitespace trimmed.
QString text(QXmlStreamReader &xml)
{
    return xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
}

void readEnclosure(QXmlStreamReader &xml, UpdaterPlugin::AppcastItem &item)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    item.fileURL = attributes.value(QLatin1String("url")).toString().trimmed();
    bool ok = false;
    const qint64 length = attributes.value(QLatin1String("length")).toLongLong(&ok);
    // A missing, non-numeric, zero or negative length all become 0.
    item.contentLength = ok && length > 0 ? length : 0;
    item.mimeType = attributes.value(QLatin1String("type")).toString().trimmed();
    const auto sparkleValue = [&](const char *name) {
        return attributes.value(SparkleNamespace, QLatin1String(name)).toString().trimmed();
    };
    // An attribute replaces a value only when it is non-empty, so whichever of attribute or child
    // element comes later in the item wins.
    if (const QString v = sparkleValue("version"); !v.isEmpty())
        item.versionString = v;
    if (const QString v = sparkleValue("shortVersionString"); !v.isEmpty())
        item.displayVersionString = v;
    if (const QString v = sparkleValue("edSignature"); !v.isEmpty())
        item.signature = v;
    // Moves past the enclosure's end, so readItem's loop goes on with the next sibling.
    xml.skipCurrentElement();
}

UpdaterPlugin::AppcastItem readItem(QXmlStreamReader &xml)
{
    UpdaterPlugin::AppcastItem item;
    while (xml.readNextStartElement()) {
        if (isPlain(xml, QLatin1String("title")))
            item.title = text(xml);
        else if (isPlain(xml, QLatin1String("enclosure")))
            readEnclosure(xml, item);
        else if (isSparkle(xml, QLatin1String("version")))
            item.versionString = text(xml);
        else if (isSparkle(xml, QLatin1String("shortVersionString")))
            item.displayVersionString = text(xml);
        else if (isSparkle(xml, QLatin1String("releaseNotesLink")))
            item.releaseNotesURL = text(xml);
        else if (isSparkle(xml, QLatin1String("minimumSystemVersion")))
            item.minimumSystemVersion = text(xml);
        else if (isSparkle(xml, QLatin1String("edSignature")))
            item.signature = text(xml);
        else
            xml.skipCurrentElement();
    }
    // For example, an item with version 42 and no short version string shows 42.
    if (item.displayVersionString.isEmpty())
        item.displayVersionString = item.versionString;
    return item;
}

} // namespace

AppcastResult parseAppcast(const QByteArray &document)
{
    AppcastResult result;
    if (document.trimmed().isEmpty()) {
        result.error = QStringLiteral("The update feed is empty.");
        return result;
    }
    QXmlStreamReader xml(document);
    bool sawRoot = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            result.error = QStringLiteral("The update feed declares a document type, which is not accepted.");
            return result;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        // The first start element decides: anything but an unprefixed rss root rejects the whole
        // feed.
        if (!sawRoot) {
            sawRoot = true;
            if (!isPlain(xml, QLatin1String("rss"))) {
                result.error = QStringLiteral("The update feed is not an RSS appcast.");
                return result;
            }
            continue;
        }
        // Items are taken at any depth below the root, such as inside channel, since the loop
        // visits every start element.
        if (isPlain(xml, QLatin1String("item"))) {
            // One item past MaxItems makes the whole feed fail, with no items kept.
            if (result.appcast.items.size() >= MaxItems) {
                result.error = QStringLiteral("The update feed lists more than %1 items.").arg(MaxItems);
                result.appcast.items.clear();
                return result;
            }
            result.appcast.items.append(readItem(xml));
        }
    }
    if (xml.hasError()) {
        result.error = QStringLiteral("The update feed is not valid (line %1: %2).")
                           .arg(xml.lineNumber())
                           .arg(xml.errorString());
        // A parse error found after some items were read discards them too.
        result.appcast.items.clear();
    } else if (!sawRoot) {
        result.error = QStringLiteral("The update feed is not an RSS appcast.");
    }
    return result;
}

qsizetype bestUpdate(const UpdaterPlugin::Appcast &appcast, const QString &bundleVersion,
                     const QString &systemVersion)
{
    // Stays -1 when no item qualifies.
    qsizetype best = -1;
    for (qsizetype i = 0; i < appcast.items.size(); ++i) {
        const UpdaterPlugin::AppcastItem &item = appcast.items[i];
        if (item.versionString.isEmpty() || item.fileURL.isEmpty())
            continue;
        if (!item.minimumSystemVersion.isEmpty()
            && compareVersions(item.minimumSystemVersion, systemVersion) > 0)
            continue;
        // Only versions strictly newer than the bundle's count.
        if (compareVersions(item.versionString, bundleVersion) <= 0)
            continue;
        // On equal versions the earlier item stays. For example, bundle 1.2 with items 1.1, 1.5
        // (needing a newer system) and 1.3 yields the index of 1.3.
        if (best < 0 || compareVersions(item.versionString, appcast.items[best].versionString) > 0)
            best = i;
    }
    return best;
}

// The kernel version is what an item's minimumSystemVersion is compared against.
QString systemVersion()
{
    return QSysInfo::kernelVersion();
}

} // namespace SparkleFramework
