/*
 * Answers IsConnected from the machine's interfaces, unless a test has fixed the answer.
 */
#include "platform/NetworkConnection.h"

#include <QNetworkInterface>

namespace NetworkConnection {
namespace {
// Holds the test answer; empty means the interfaces are asked.
std::optional<bool> &fixedAnswer()
{
    static std::optional<bool> answer;
    return answer;
}
} // namespace

bool IsConnected()
{
    if (fixedAnswer())
        return *fixedAnswer();
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : interfaces) {
        const auto flags = i.flags();
        // Down, not running or loopback interfaces are skipped; any address on a remaining
        // interface counts.
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        if (!i.addressEntries().isEmpty())
            return true;
    }
    return false;
}

void setConnectedForTesting(std::optional<bool> connected) { fixedAnswer() = connected; }

} // namespace NetworkConnection
