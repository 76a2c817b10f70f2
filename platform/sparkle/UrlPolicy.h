#pragma once
// Which addresses the update framework may fetch: https only, plain http only to this
// computer's loopback address (what tests and a local mirror use). Everything else (http to
// another host, file:, data:, ftp: ...) is refused before any connection is made.
#include <QUrl>

namespace SparkleFramework {

bool isAllowedUrl(const QUrl &url);

// A redirect is followed only to an allowed address and never from https down to http.
bool isAllowedRedirect(const QUrl &from, const QUrl &to);

} // namespace SparkleFramework
