/*
 * Decides which addresses the update framework may fetch: https to any host, and http only to
 * loopback. Redirect targets are resolved first, and a step down from https is refused.
 */
#include "UrlPolicy.h"

#include <QHostAddress>

namespace SparkleFramework {

namespace {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return address == QHostAddress(QHostAddress::LocalHost)
        || address == QHostAddress(QHostAddress::LocalHostIPv6);
}

} // namespace

bool isAllowedUrl(const QUrl &url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

bool isAllowedRedirect(const QUrl &from, const QUrl &to)
{
    const QUrl target = from.resolved(to);
    if (!isAllowedUrl(target))
        return false;
    return !(from.scheme().toLower() == QLatin1String("https")
             && target.scheme().toLower() != QLatin1String("https"));
}

} // namespace SparkleFramework
