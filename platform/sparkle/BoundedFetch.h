#pragma once
// One GET of the update framework, bounded in every way that a hostile or broken server
// could stretch: the address (allowed addresses only, redirects included), the size (the
// body may not exceed maxBytes, announced or not), and the time (no byte for stallMs ends
// it, and so does totalMs from the start). The body goes to memory or to a file.
//
// Runs on the GUI thread through the caller's QNetworkAccessManager; finished is emitted
// exactly once, always after start() has returned, unless cancel() was called first.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

namespace SparkleFramework {

class BoundedFetch : public QObject
{
    Q_OBJECT
public:
    struct Limits {
        qint64 maxBytes = 0;
        int stallMs = 0;
        int totalMs = 0;
        // maxBytes is the length the feed announced for the file, not a cap of our own: a
        // longer body means the server and the feed disagree, and is reported so.
        bool announcedLength = false;
    };

    // sink: where the body goes; null keeps it in memory (body()).
    BoundedFetch(QNetworkAccessManager *network, const QUrl &url, const Limits &limits,
                 QIODevice *sink, QObject *parent = nullptr);
    ~BoundedFetch() override;

    void start();
    // Stops the transfer; finished is not emitted.
    void cancel();

    QByteArray body() const { return m_body; }
    qint64 bytesReceived() const { return m_received; }
    QString contentType() const { return m_contentType; }
    QUrl url() const { return m_url; }

signals:
    void progress(qint64 received, qint64 total);
    void finished(bool ok, const QString &error);

private:
    void get();
    bool followRedirect();
    void onMetaData();
    void onReadyRead();
    void onFinished();
    QString statusError(int status) const;
    QString tooLargeError() const;
    QString refusedRedirectError(const QUrl &target) const;
    void fail(const QString &error);
    void emitFinished(bool ok, const QString &error);

    QNetworkAccessManager *m_network;
    QUrl m_url;
    Limits m_limits;
    QIODevice *m_sink;
    QPointer<QNetworkReply> m_reply;
    QTimer m_stall;
    QTimer m_total;
    QByteArray m_body;
    qint64 m_received = 0;
    qint64 m_announced = -1;
    int m_redirects = 0;
    QString m_contentType;
    bool m_done = false;
};

} // namespace SparkleFramework
