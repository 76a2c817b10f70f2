#pragma once
// The machine's network interfaces and whether it is connected, as the About box needs
// them. Production code asks the system (getifaddrs()); a test installs its own list of
// interfaces and its own connection flag.
#include <QList>
#include <QString>
#include <functional>

namespace NetworkInterfaces {

struct Interface {
    QString name;
    QString ipAddress;       // the first IPv4 address; empty when it has none
    QString hardwareAddress; // "AA:BB:CC:DD:EE:FF"
    QString netmask;         // the netmask of that IPv4 address
    bool up = false;         // up and running
    bool loopback = false;
};

// Every interface, in the system's order.
QList<Interface> interfaces();
// True when an interface that is up, running and not the loopback one has an address.
bool isConnected();

// Tests: replace the list and the flag; an empty function restores the system's.
void setInterfacesProvider(std::function<QList<Interface>()> provider);
void setConnectedProvider(std::function<bool()> provider);

} // namespace NetworkInterfaces
