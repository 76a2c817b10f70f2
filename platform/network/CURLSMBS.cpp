/*
 * Runs one transfer through libcurl, which is loaded at the first use. Perform finds the library,
 * makes an easy handle, resets the state kept for one transfer, sets the options and calls
 * easy_perform. While that runs, libcurl calls the two callbacks with this object as the user
 * pointer. The write callback holds the size cap and hands each block to Event_Write, and the
 * progress callback hands the totals to Event_Progress. Exceptions from either handler are caught
 * there instead of passing through libcurl's frames, stored, and thrown again once easy_perform
 * has returned.
 */
#include "platform/network/CURLSMBS.h"

#include "platform/system/RuntimeLibrary.h"

#include <curl/curl.h>
#include <memory>

namespace {
// libcurl, with the libraries it needs in turn, is loaded with the first transfer rather
// than with the program: nothing at start-up fetches anything, and loading it costs a good
// part of the start.
struct Curl {
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;

    // The library, loaded once per process; null when it is not installed.
    static const Curl *get()
    {
        // The static is set up once, on the first call; a failed load is remembered as null too,
        // so the library is never tried again in this process.
        static const Curl *curl = [] () -> const Curl * {
            void *library = RuntimeLibrary::open("libcurl.so.4");
            if (!library)
                return nullptr;
            // Static, so the pointer handed out stays valid for the whole process.
            static Curl loaded;
            decltype(&curl_global_init) global_init = nullptr;
            // Any missing function, or a failed global init, gives null; global init runs once,
            // before any easy handle exists.
            if (!RuntimeLibrary::find(library, global_init, "curl_global_init")
                || !RuntimeLibrary::find(library, loaded.easy_init, "curl_easy_init")
                || !RuntimeLibrary::find(library, loaded.easy_cleanup, "curl_easy_cleanup")
                || !RuntimeLibrary::find(library, loaded.easy_setopt, "curl_easy_setopt")
                || !RuntimeLibrary::find(library, loaded.easy_perform, "curl_easy_perform")
                || global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
                return nullptr;
            return &loaded;
        }();
        return curl;
    }
};

// Carries the loaded library so the handle is freed through its own cleanup function.
struct EasyDeleter {
    const Curl *curl;
    void operator()(CURL *c) const { curl->easy_cleanup(c); }
};
} // namespace

// The default handler never stops the transfer.
bool CURLSMBS::Event_Progress(double, double, double, double) { return false; }

struct CURLSMBSCallbacks {
    // libcurl calls these with the transfer as its user pointer.
    static size_t write(char *data, size_t size, size_t count, void *p)
    {
        auto *self = static_cast<CURLSMBS *>(p);
        // With OptionMaxFileSize 100, 80 bytes received and a block of 30, the sum 110 exceeds the
        // cap: m_tooLarge is set and 0 is returned, which ends the transfer, and Perform reports
        // 63.
        const qint64 n = qint64(size * count);
        // A server that announces no length, or a wrong one, is held to the cap here.
        if (self->OptionMaxFileSize > 0 && self->m_received + n > self->OptionMaxFileSize) {
            self->m_tooLarge = true;
            return 0;
        }
        self->m_received += n;
        try {
            const qint64 taken = self->Event_Write(QByteArray(data, n));
            // Taking fewer bytes than were given also ends the transfer.
            return taken == n ? size_t(n) : 0;
        } catch (...) {
            self->m_error = std::current_exception();
            return 0;
        }
    }

    static int progress(void *p, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
    {
        auto *self = static_cast<CURLSMBS *>(p);
        try {
            return self->Event_Progress(double(dltotal), double(dlnow), double(ultotal), double(ulnow)) ? 1 : 0;
        } catch (...) {
            self->m_error = std::current_exception();
            // A nonzero return makes libcurl abort the transfer.
            return 1;
        }
    }
};

qint32 CURLSMBS::Perform()
{
    const Curl *lib = Curl::get();
    if (!lib)
        return CURLE_FAILED_INIT;
    std::unique_ptr<CURL, EasyDeleter> curl(lib->easy_init(), EasyDeleter{lib});
    if (!curl)
        return CURLE_FAILED_INIT;
    // Reset for each call, so one object can run several transfers in turn.
    m_received = 0;
    m_tooLarge = false;
    m_error = nullptr;

    const QByteArray url = OptionURL.toUtf8();
    CURL *c = curl.get();
    lib->easy_setopt(c, CURLOPT_URL, url.constData());
    lib->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib->easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    lib->easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    lib->easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    lib->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    lib->easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(OptionConnectionTimeout));
    lib->easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, long(OptionLowSpeedLimit));
    lib->easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(OptionLowSpeedTime));
    // A cap of zero or less means no limit, both here and in the write callback.
    if (OptionMaxFileSize > 0)
        lib->easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(OptionMaxFileSize));
    lib->easy_setopt(c, CURLOPT_WRITEFUNCTION, &CURLSMBSCallbacks::write);
    lib->easy_setopt(c, CURLOPT_WRITEDATA, this);
    // Progress must be switched on, or the progress callback is never called.
    lib->easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    lib->easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &CURLSMBSCallbacks::progress);
    lib->easy_setopt(c, CURLOPT_XFERINFODATA, this);

    const CURLcode code = lib->easy_perform(c);
    // The stored exception comes before any code; the handle is freed by its owner as the
    // exception leaves.
    if (m_error)
        std::rethrow_exception(m_error);
    // Reported as too large, in place of the write error libcurl returns.
    if (m_tooLarge)
        return CURLE_FILESIZE_EXCEEDED;
    return qint32(code);
}
