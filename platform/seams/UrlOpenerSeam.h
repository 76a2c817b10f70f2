#pragma once
// Hands a web or mailto: address to the desktop, which opens it in the browser or the mail
// program. Production code always calls QDesktopServices; a test installs an opener that
// records the addresses instead.
#include <QString>
#include <functional>

namespace UrlOpenerSeam {

// Reports nothing: an address that cannot be opened simply does nothing visible.
void ShowURL(const QString &url);

// Tests: receive the addresses instead of the desktop; an empty function restores it.
void setOpener(std::function<void(const QString &)> opener);

} // namespace UrlOpenerSeam
