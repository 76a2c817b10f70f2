/*
 * Performs one bounded HTTP GET through the caller's QNetworkAccessManager, delivering the body to
 * a sink device or to memory. get() issues each request, and followRedirect() replaces the reply
 * and calls get() again for every allowed redirect. The stall timer restarts on every request,
 * header and read, while the total timer runs once from start() across all redirects. The size cap
 * is checked twice: against an announced Content-Length in onMetaData(), and against the bytes
 * actually read in onReadyRead(). Every outcome goes through fail() or emitFinished(), which set
 * m_done; the slots check m_done so nothing runs after the end, and cancel() sets it without
 * emitting.
 */
#include "BoundedFetch.h"

#include "UrlPolicy.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace SparkleFramework {

namespace {

// The count is never reset between hops, so it bounds the whole chain: the sixth redirect fails.
constexpr int MaxRedirects = 5;
// What Qt may hold unread at a time, whatever the server sends.
constexpr qint64 ReadBufferBytes = 256 * 1024;

// For example, 1572864 bytes gives "1.5".
QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

} // namespace

BoundedFetch::BoundedFetch(QNetworkAccessManager *network, const QUrl &url, const Limits &limits,
                           QIODevice *sink, QObject *parent)
    : QObject(parent), m_network(network), m_url(url), m_limits(limits), m_sink(sink)
{
    m_stall.setSingleShot(true);
    m_total.setSingleShot(true);
    connect(&m_stall, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("The server %1 did not answer in time.").arg(m_url.host()));
    });
    connect(&m_total, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("The transfer from %1 took too long.").arg(m_url.host()));
    });
}

// m_done is set first so no slot acts. The reply is disconnected before abort(), so its abort-time
// signals never reach a dying object.
BoundedFetch::~BoundedFetch()
{
    m_done = true;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void BoundedFetch::start()
{
    if (!isAllowedUrl(m_url)) {
        const QString error = QStringLiteral(
            "The address \"%1\" is not allowed: updates are fetched over https only.")
                                  .arg(m_url.toDisplayString());
        // Setting m_done makes a later fail() or timer a no-op, so finished is emitted only by the
        // queued call. That call is tied to this and is dropped if the object is destroyed first.
        m_done = true;
        // Reported after start() returns, like every other outcome.
        QMetaObject::invokeMethod(this, [this, error] { emit finished(false, error); },
                                  Qt::QueuedConnection);
        return;
    }
    // Started once only: redirects restart the stall timer but never this one.
    m_total.start(m_limits.totalMs);
    get();
}

void BoundedFetch::get()
{
    // Redirects are followed here, not by the network layer: each is judged against the
    // address the request was sent to (the reply already names the target when it tells
    // of a redirect), and a loop is told apart from other failures.
    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The cache is neither read nor written and cookies are not handled automatically, so every
    // fetch reaches the server.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    // Bytes as the server holds them: what was signed, and no decompression to bound.
    request.setRawHeader("Accept-Encoding", "identity");

    // Reset per hop, so a redirect's length and type never describe the target. m_received is not
    // reset, but non-2xx bodies are skipped in onReadyRead(), so only the final body counts.
    m_announced = -1;
    m_contentType.clear();
    m_reply = m_network->get(request);
    m_reply->setReadBufferSize(ReadBufferBytes);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &BoundedFetch::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &BoundedFetch::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &BoundedFetch::onFinished);
    m_stall.start(m_limits.stallMs);
}

bool BoundedFetch::followRedirect()
{
    // Returns true when it has dealt with the reply, either by following it or by failing. A 3xx
    // without a Location header returns false, and onFinished() reports it as a status error.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray location = m_reply->rawHeader("Location");
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (!redirect || location.isEmpty())
        return false;
    const QUrl target = m_url.resolved(QUrl::fromEncoded(location));
    if (++m_redirects > MaxRedirects) {
        fail(QStringLiteral("The server %1 kept sending the request on to other addresses "
                            "(more than %2 times, perhaps in a loop), so it was given up.")
                 .arg(m_url.host())
                 .arg(MaxRedirects));
    } else if (!isAllowedRedirect(m_url, target)) {
        fail(refusedRedirectError(target));
    } else {
        // The old reply is disconnected before get() replaces m_reply, so its late signals never
        // reach the slots now serving the new reply.
        m_reply->disconnect(this);
        m_reply->deleteLater();
        m_url = target;
        get();
    }
    return true;
}

void BoundedFetch::cancel()
{
    m_done = true;
    m_stall.stop();
    m_total.stop();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void BoundedFetch::onMetaData()
{
    if (m_done || !m_reply)
        return;
    m_stall.start(m_limits.stallMs);
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    m_contentType = m_reply->header(QNetworkRequest::ContentTypeHeader).toString();
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // 4xx and 5xx fail as soon as the headers arrive, without waiting for the body. Status 0, not
    // yet known, passes.
    if (status >= 400) {
        fail(statusError(status));
        return;
    }
    // A length is trusted only on a 2xx answer. With maxBytes 1000 and an announced 2000, the
    // fetch fails before any body byte is read.
    if (length.isValid() && status >= 200 && status < 300) {
        m_announced = length.toLongLong();
        if (m_announced > m_limits.maxBytes)
            fail(tooLargeError());
    }
}

void BoundedFetch::onReadyRead()
{
    if (m_done || !m_reply)
        return;
    m_stall.start(m_limits.stallMs);
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status >= 300) {
        m_reply->skip(m_reply->bytesAvailable()); // not the body asked for
        return;
    }
    // Reads one byte past the limit so that an overrun shows. With maxBytes 100, 90 received and
    // 50 available, 11 are read, the total becomes 101 and the fetch fails. Unread bytes wait in
    // the reply's buffer, which is bounded by ReadBufferBytes.
    const qint64 wanted = std::min(m_limits.maxBytes - m_received + 1, m_reply->bytesAvailable());
    if (wanted <= 0)
        return;
    const QByteArray chunk = m_reply->read(wanted);
    m_received += chunk.size();
    // Checked before the chunk is stored, so the sink or the body never holds more than maxBytes.
    if (m_received > m_limits.maxBytes) {
        fail(tooLargeError());
        return;
    }
    if (m_sink) {
        if (m_sink->write(chunk) != chunk.size()) {
            fail(QStringLiteral("The download could not be written: %1.").arg(m_sink->errorString()));
            return;
        }
    } else {
        m_body.append(chunk);
    }
    emit progress(m_received, m_announced);
}

void BoundedFetch::onFinished()
{
    if (m_done || !m_reply)
        return;
    // Drains what arrived with the end, which may itself end the fetch through fail().
    onReadyRead();
    if (m_done)
        return;
    if (m_reply->error() == QNetworkReply::NoError && followRedirect())
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString error;
    // For example, a 404 is reported with its status. A network error that has no HTTP status (0)
    // is reported with the reply's error text.
    if (m_reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        if (status >= 300)
            error = statusError(status);
        else
            error = QStringLiteral("%1 could not be loaded: %2.")
                        .arg(m_url.toDisplayString(), m_reply->errorString());
    }
    m_reply->deleteLater();
    // Cleared so that cancel() and the destructor never abort a reply that has already finished.
    m_reply = nullptr;
    emitFinished(error.isEmpty(), error);
}

QString BoundedFetch::statusError(int status) const
{
    return QStringLiteral("The server answered \"%1 %2\" for %3.")
        .arg(status)
        .arg(m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
             m_url.toDisplayString());
}

QString BoundedFetch::tooLargeError() const
{
    if (m_limits.announcedLength)
        return QStringLiteral("The file at %1 is longer than the %2 bytes announced for it.")
            .arg(m_url.toDisplayString())
            .arg(m_limits.maxBytes);
    return QStringLiteral("The file at %1 is larger than allowed (%2 MB at most).")
        .arg(m_url.toDisplayString(), megabytes(m_limits.maxBytes));
}

QString BoundedFetch::refusedRedirectError(const QUrl &target) const
{
    if (m_url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && target.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("The server sent the request on from https down to plain http (%1), "
                              "which is not allowed: the transfer would no longer be protected.")
            .arg(target.toDisplayString());
    return QStringLiteral("The server sent the request on to an address that is not allowed (%1): "
                          "updates are fetched over https only.")
        .arg(target.toDisplayString());
}

// Idempotent through m_done. The reply is disconnected before abort(), so the finished signal that
// abort() raises is not handled as an outcome.
void BoundedFetch::fail(const QString &error)
{
    if (m_done)
        return;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    emitFinished(false, error);
}

// The only place finished is emitted. It marks the fetch done and stops both timers first.
void BoundedFetch::emitFinished(bool ok, const QString &error)
{
    m_done = true;
    m_stall.stop();
    m_total.stop();
    emit finished(ok, error);
}

} // namespace SparkleFramework
