#include "platform/network/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>

#include <memory>

// The system's interfaces are read with getifaddrs() rather than Qt's network module, which
// (with the libraries it needs in turn) would otherwise be loaded with the program for this
// one list.
namespace NetworkInterfaces {
namespace {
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

// An interface as the list and the connection flag need it.
struct Link {
    QString name;
    QString hardwareAddress;
    unsigned int flags = 0;
    QString ipAddress; // its first IPv4 address, with that address's netmask
    QString netmask;
    bool routable = false; // an address (IPv4 or IPv6) that is not link-local
};

QString hexBytes(const unsigned char *bytes, int length)
{
    QString text;
    for (int i = 0; i < length; ++i) {
        if (i)
            text += u':';
        text += QString::number(bytes[i], 16).rightJustified(2, u'0').toUpper();
    }
    return text;
}

QString addressText(const sockaddr *address)
{
    char text[INET6_ADDRSTRLEN] = {};
    const void *bytes = address->sa_family == AF_INET
        ? static_cast<const void *>(&reinterpret_cast<const sockaddr_in *>(address)->sin_addr)
        : static_cast<const void *>(&reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr);
    return inet_ntop(address->sa_family, bytes, text, sizeof text) ? QString::fromLatin1(text) : QString();
}

// A link-local address (169.254/16, fe80::/10) comes without any network behind it.
bool isLinkLocal(const sockaddr *address)
{
    if (address->sa_family == AF_INET) {
        const quint32 ip = ntohl(reinterpret_cast<const sockaddr_in *>(address)->sin_addr.s_addr);
        return (ip & 0xFFFF0000u) == 0xA9FE0000u;
    }
    const unsigned char *ip = reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr.s6_addr;
    return ip[0] == 0xFE && (ip[1] & 0xC0) == 0x80;
}

// Every interface and what its addresses tell, in the order of the interfaces' indexes:
// getifaddrs() gives each interface once as a link, then each address with the interface's
// name (an IPv4 address with a label of its own, "eth0:1", belongs to the interface before
// the colon).
QList<Link> links()
{
    ifaddrs *all = nullptr;
    if (getifaddrs(&all) != 0)
        return {};
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(all, &freeifaddrs);
    QList<Link> list;
    const auto linkNamed = [&list](const QString &name, unsigned int flags) -> Link & {
        for (Link &link : list) {
            if (link.name == name)
                return link;
        }
        const qsizetype colon = name.indexOf(u':');
        if (colon > 0) {
            for (Link &link : list) {
                if (link.name == QStringView(name).left(colon))
                    return link;
            }
        }
        Link link;
        link.name = name;
        link.flags = flags;
        list.append(link);
        return list.last();
    };
    for (const ifaddrs *a = all; a; a = a->ifa_next) {
        if (!a->ifa_name)
            continue;
        const QString name = QString::fromLocal8Bit(a->ifa_name);
        const int family = a->ifa_addr ? a->ifa_addr->sa_family : AF_UNSPEC;
        if (family == AF_PACKET || family == AF_UNSPEC) {
            Link &link = linkNamed(name, a->ifa_flags);
            link.flags = a->ifa_flags;
            if (family == AF_PACKET) {
                const auto *hardware = reinterpret_cast<const sockaddr_ll *>(a->ifa_addr);
                link.hardwareAddress = hexBytes(hardware->sll_addr, hardware->sll_halen);
            }
        } else if (family == AF_INET || family == AF_INET6) {
            Link &link = linkNamed(name, a->ifa_flags);
            link.routable = link.routable || !isLinkLocal(a->ifa_addr);
            if (family == AF_INET && link.ipAddress.isEmpty()) {
                link.ipAddress = addressText(a->ifa_addr);
                if (a->ifa_netmask)
                    link.netmask = addressText(a->ifa_netmask);
            }
        }
    }
    return list;
}

bool upAndRunning(const Link &link)
{
    return (link.flags & IFF_UP) && (link.flags & IFF_RUNNING);
}
} // namespace

QList<Interface> interfaces()
{
    if (interfacesProvider())
        return interfacesProvider()();
    QList<Interface> list;
    for (const Link &link : links()) {
        Interface entry;
        entry.name = link.name;
        entry.hardwareAddress = link.hardwareAddress;
        entry.up = upAndRunning(link);
        entry.loopback = link.flags & IFF_LOOPBACK;
        entry.ipAddress = link.ipAddress;
        entry.netmask = link.netmask;
        list.append(entry);
    }
    return list;
}

bool isConnected()
{
    if (connectedProvider())
        return connectedProvider()();
    for (const Link &link : links()) {
        if (upAndRunning(link) && !(link.flags & IFF_LOOPBACK) && link.routable)
            return true;
    }
    return false;
}

void setInterfacesProvider(std::function<QList<Interface>()> provider)
{
    interfacesProvider() = std::move(provider);
}

void setConnectedProvider(std::function<bool()> provider)
{
    connectedProvider() = std::move(provider);
}

} // namespace NetworkInterfaces
