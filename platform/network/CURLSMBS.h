#pragma once
// One libcurl transfer: the address, Perform, and the events for each received block and
// for progress, all on the calling thread while Perform runs.
//
// Only http and https are fetched, redirections included; an HTTP error status is a
// failure (code 22), not a page to keep. A transfer that cannot connect within
// OptionConnectionTimeout seconds, that moves fewer than OptionLowSpeedLimit bytes a second
// for OptionLowSpeedTime seconds, or that grows beyond OptionMaxFileSize bytes ends with
// its libcurl error code (28 timed out, 63 too large).
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <exception>

class CURLSMBS {
public:
    CURLSMBS() = default;
    virtual ~CURLSMBS() = default;
    CURLSMBS(const CURLSMBS &) = delete;
    CURLSMBS &operator=(const CURLSMBS &) = delete;

    QString OptionURL;
    qint32 OptionConnectionTimeout = 20;
    qint32 OptionLowSpeedLimit = 1;
    qint32 OptionLowSpeedTime = 30;
    qint64 OptionMaxFileSize = qint64(1) << 30;

    // Runs the whole transfer; 0 on success, else libcurl's error code. An exception that
    // an event handler lets through ends the transfer and leaves Perform.
    qint32 Perform();

protected:
    // One received block; returns the bytes taken (fewer ends the transfer).
    virtual qint64 Event_Write(const QByteArray &data) = 0;
    // Totals so far; true stops the transfer.
    virtual bool Event_Progress(double dltotal, double dlnow, double ultotal, double ulnow);

private:
    friend struct CURLSMBSCallbacks;

    qint64 m_received = 0;
    bool m_tooLarge = false;
    std::exception_ptr m_error;
};
