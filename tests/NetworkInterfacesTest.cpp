// The machine's network interfaces as the About box gets them: the same list, in the same
// order and with the same addresses, as Qt's network module gives, the loopback interface
// with 127.0.0.1 among them, and the same answer to whether the machine is connected.
#include "platform/network/NetworkInterfaces.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QtTest>
#include <algorithm>

namespace {
NetworkInterfaces::Interface fromQt(const QNetworkInterface &i)
{
    NetworkInterfaces::Interface entry;
    entry.name = i.name();
    entry.hardwareAddress = i.hardwareAddress();
    const auto flags = i.flags();
    // An interface counts as up only when it is both up and running, so one that is up but not
    // running is expected with up false.
    entry.up = flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning);
    entry.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
    // Only the first IPv4 address entry is kept, with its own netmask, and IPv6 entries are
    // skipped; an interface with no IPv4 address leaves ipAddress and netmask unset.
    for (const QNetworkAddressEntry &a : i.addressEntries()) {
        if (a.ip().protocol() == QAbstractSocket::IPv4Protocol) {
            entry.ipAddress = a.ip().toString();
            entry.netmask = a.netmask().toString();
            break;
        }
    }
    return entry;
}

// Turns an entry into one line so that a failed QCOMPARE of two lists shows which interface and
// which field differ. The six-argument arg() fills %1 to %6 in one pass, so a percent sign inside
// a name is not replaced again.
QString describe(const NetworkInterfaces::Interface &i)
{
    return QStringLiteral("%1 [%2] %3/%4%5%6")
        .arg(i.name, i.hardwareAddress, i.ipAddress, i.netmask, i.up ? QStringLiteral(" up") : QString(),
             i.loopback ? QStringLiteral(" loopback") : QString());
}

// Keeps the order of the list, so the same interfaces in another order fail the comparison.
QStringList describe(const QList<NetworkInterfaces::Interface> &list)
{
    QStringList lines;
    for (const NetworkInterfaces::Interface &i : list)
        lines.append(describe(i));
    return lines;
}
} // namespace

class NetworkInterfacesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameInterfacesAsQtNetwork()
    {
        QList<NetworkInterfaces::Interface> expected;
        for (const QNetworkInterface &i : QNetworkInterface::allInterfaces())
            expected.append(fromQt(i));
        // The whole list is compared line by line, so a missing, extra or reordered interface
        // fails just like a wrong address.
        QCOMPARE(describe(NetworkInterfaces::interfaces()), describe(expected));
    }

    void loopbackHasItsAddress()
    {
        const QList<NetworkInterfaces::Interface> list = NetworkInterfaces::interfaces();
        const auto loopback = std::find_if(list.cbegin(), list.cend(),
                                           [](const NetworkInterfaces::Interface &i) { return i.loopback; });
        QVERIFY(loopback != list.cend());
        QVERIFY(loopback->up);
        QCOMPARE(loopback->ipAddress, QStringLiteral("127.0.0.1"));
        QCOMPARE(loopback->netmask, QStringLiteral("255.0.0.0"));
    }

    void connectedAsQtNetworkSays()
    {
        bool expected = false;
        // Expected as connected when an interface that is up, running and not loopback has an
        // address that is neither link-local nor null. IPv6 addresses count too, but an interface
        // that has only an fe80:: address does not.
        for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
            const auto flags = i.flags();
            if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
                || flags.testFlag(QNetworkInterface::IsLoopBack))
                continue;
            for (const QNetworkAddressEntry &a : i.addressEntries())
                expected = expected || (!a.ip().isLinkLocal() && !a.ip().isNull());
        }
        QCOMPARE(NetworkInterfaces::isConnected(), expected);
    }
};

QTEST_GUILESS_MAIN(NetworkInterfacesTest)
#include "NetworkInterfacesTest.moc"
