/*
 * Runs one HTTP or HTTPS download with libcurl, handing each received chunk to Event_Write and the
 * progress figures to Event_Progress. Perform sets the transfer up on a fresh easy handle. The
 * static callbacks in CURLSMBSCallbacks reach the object through libcurl's user pointer and record
 * a size overrun or a thrown exception in shared fields. Once libcurl returns, Perform rethrows
 * that exception or turns those fields into its result code.
 */
#include "platform/CURLSMBS.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {
// Lets unique_ptr free the easy handle on every return path of Perform, including a rethrown
// exception.
struct EasyDeleter {
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
} // namespace

// By default the transfer is never cancelled; returning true makes libcurl stop it.
bool CURLSMBS::Event_Progress(double, double, double, double) { return false; }

struct CURLSMBSCallbacks {
    // libcurl calls these with the transfer as its user pointer.
    static size_t write(char *data, size_t size, size_t count, void *p)
    {
        auto *self = static_cast<CURLSMBS *>(p);
        const qint64 n = qint64(size * count);
        // A server that announces no length, or a wrong one, is held to the cap here.
        if (self->OptionMaxFileSize > 0 && self->m_received + n > self->OptionMaxFileSize) {
            self->m_tooLarge = true;
            // Returning a count other than the one offered makes libcurl end the transfer with a
            // write error, which Perform replaces with CURLE_FILESIZE_EXCEEDED.
            return 0;
        }
        self->m_received += n;
        try {
            // Event_Write must take the whole chunk; a short count also ends the transfer.
            const qint64 taken = self->Event_Write(QByteArray(data, n));
            return taken == n ? size_t(n) : 0;
        } catch (...) {
            // An exception must not unwind through libcurl's C frames, so it is kept and rethrown
            // by Perform after curl_easy_perform returns.
            self->m_error = std::current_exception();
            return 0;
        }
    }

    static int progress(void *p, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
    {
        auto *self = static_cast<CURLSMBS *>(p);
        try {
            // A nonzero return makes libcurl abort the transfer.
            return self->Event_Progress(double(dltotal), double(dlnow), double(ultotal), double(ulnow)) ? 1 : 0;
        } catch (...) {
            self->m_error = std::current_exception();
            return 1;
        }
    }
};

qint32 CURLSMBS::Perform()
{
    static std::once_flag globalInit;
    // curl_global_init must run before any handle is made and must not run concurrently, so it
    // runs once per process.
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl)
        return CURLE_FAILED_INIT;
    // The transfer state is reset per call, so the same object can perform again.
    m_received = 0;
    m_tooLarge = false;
    m_error = nullptr;

    const QByteArray url = OptionURL.toUtf8();
    CURL *c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // With this, an HTTP status of 400 or above fails the transfer instead of delivering the error
    // page to Event_Write.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for its timeouts, which is needed when transfers run
    // outside the main thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(OptionConnectionTimeout));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, long(OptionLowSpeedLimit));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(OptionLowSpeedTime));
    if (OptionMaxFileSize > 0)
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(OptionMaxFileSize));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &CURLSMBSCallbacks::write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
    // The transfer-info callback is only called while progress reporting is switched on.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &CURLSMBSCallbacks::progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);

    const CURLcode code = curl_easy_perform(c);
    // A callback's exception takes precedence over the size cap and over the libcurl code.
    if (m_error)
        std::rethrow_exception(m_error);
    if (m_tooLarge)
        return CURLE_FILESIZE_EXCEEDED;
    return qint32(code);
}
