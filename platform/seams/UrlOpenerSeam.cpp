/*
 * ShowURL hands the address to an opener held in a function-local static when one is set, and
 * otherwise to QDesktopServices.
 */
#include "platform/seams/UrlOpenerSeam.h"

#include <QDesktopServices>
#include <QUrl>

namespace UrlOpenerSeam {
namespace {
std::function<void(const QString &)> &opener()
{
    static std::function<void(const QString &)> o;
    return o;
}
} // namespace

void ShowURL(const QString &url)
{
    if (opener()) {
        opener()(url);
        return;
    }
    // Parsed in strict mode; the result of openUrl is ignored.
    QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

void setOpener(std::function<void(const QString &)> o)
{
    opener() = std::move(o);
}

} // namespace UrlOpenerSeam
