#pragma once
// A small HTTP/1.1 server of the test's own on 127.0.0.1 (a port chosen by the system), for
// the update framework's feeds, release notes and downloads; given a TLS identity (see
// SelfSignedCertificate.h) it serves https instead. Each path answers with a fixed
// response; a response can also stall (the request is read, nothing is ever sent).
//
//     AppcastServer server;
//     server.serve("/appcast.xml", {200, appcastXml});
//     writeInfoFile(..., server.url("/appcast.xml"));
//     ... check ...
//     QCOMPARE(server.requests(), QList<QByteArray>{"/appcast.xml"});
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

class AppcastServer {
public:
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/rss+xml";
        bool stall = false;
        bool announceLength = true; // false: the body ends when the connection closes
        QByteArray location;        // sent on, with a 3xx status
    };

    explicit AppcastServer(const QHostAddress &address = QHostAddress::LocalHost)
        : m_server(std::make_unique<QTcpServer>())
    {
        listen(address);
    }

    // Serves https on 127.0.0.1 with the given identity (its certificate and key).
    explicit AppcastServer(const QSslConfiguration &tls) : m_scheme(QStringLiteral("https"))
    {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(tls);
        m_server = std::move(server);
        listen(QHostAddress::LocalHost);
    }

    bool isListening() const { return m_server->isListening(); }
    quint16 port() const { return m_server->serverPort(); }
    void serve(const QByteArray &path, const Response &response) { m_routes.insert(path, response); }

    QUrl url(const QByteArray &path, const QString &host = QStringLiteral("127.0.0.1")) const
    {
        return QUrl(QStringLiteral("%1://%2:%3%4").arg(m_scheme, host).arg(port()).arg(QString::fromLatin1(path)));
    }

    int connections() const { return m_connections; }
    QList<QByteArray> requests() const { return m_requests; }

private:
    void listen(const QHostAddress &address)
    {
        m_server->listen(address, 0);
        // A TLS server hands a connection on once its handshake is done.
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(),
                         [this] { accept(); });
    }

    void accept()
    {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            ++m_connections;
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
        }
    }

    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        m_buffers.remove(socket);
        const QByteArray path = requestLine.value(1);
        m_requests.append(path);
        const Response response = m_routes.value(path, Response{404, "not found", "text/plain"});
        if (response.stall)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status)
            + (response.status == 200 ? " OK" : response.status == 404 ? " Not Found" : " Error")
            + "\r\nContent-Type: " + response.contentType + "\r\n"
            + (response.location.isEmpty() ? QByteArray() : "Location: " + response.location + "\r\n")
            + (response.announceLength ? "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n"
                                       : QByteArray())
            + "Connection: close\r\n\r\n";
        // Apart, so that a big body is shared with the socket rather than copied.
        socket->write(head);
        socket->write(response.body);
        socket->disconnectFromHost();
    }

    std::unique_ptr<QTcpServer> m_server;
    QString m_scheme = QStringLiteral("http");
    QHash<QByteArray, Response> m_routes;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QByteArray> m_requests;
    int m_connections = 0;
};
