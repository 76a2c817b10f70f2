/*
 * Lists the network interfaces and tells whether any of them gives a real connection, each from
 * QNetworkInterface unless a test has installed a provider function in its place.
 */
#include "platform/NetworkInterfaces.h"

#include <QNetworkInterface>

namespace NetworkInterfaces {
namespace {
// An empty function means the real interfaces are read.
std::function<QList<Interface>()> &interfacesProvider()
{
    static std::function<QList<Interface>()> p;
    return p;
}
std::function<bool()> &connectedProvider()
{
    static std::function<bool()> p;
    return p;
}

// An interface counts as up only when it is both administratively up and running.
bool upAndRunning(const QNetworkInterface &i)
{
    const auto flags = i.flags();
    return flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning);
}
} // namespace

QList<Interface> interfaces()
{
    if (interfacesProvider())
        return interfacesProvider()();
    QList<Interface> list;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : all) {
        Interface entry;
        entry.name = i.name();
        entry.hardwareAddress = i.hardwareAddress();
        entry.up = upAndRunning(i);
        entry.loopback = i.flags().testFlag(QNetworkInterface::IsLoopBack);
        // Only the first IPv4 address is kept; an interface without one has empty address and
        // netmask strings.
        for (const QNetworkAddressEntry &a : i.addressEntries()) {
            if (a.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                entry.ipAddress = a.ip().toString();
                entry.netmask = a.netmask().toString();
                break;
            }
        }
        list.append(entry);
    }
    return list;
}

bool isConnected()
{
    if (connectedProvider())
        return connectedProvider()();
    // Unlike interfaces(), this needs an up, running, non-loopback interface with a routable
    // address.
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : all) {
        if (!upAndRunning(i) || i.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &a : i.addressEntries()) {
            // A link-local address comes without any network behind it.
            if (!a.ip().isLinkLocal() && !a.ip().isNull())
                return true;
        }
    }
    return false;
}

void setInterfacesProvider(std::function<QList<Interface>()> provider)
{
    // An empty function restores the real query.
    interfacesProvider() = std::move(provider);
}

void setConnectedProvider(std::function<bool()> provider)
{
    connectedProvider() = std::move(provider);
}

} // namespace NetworkInterfaces
