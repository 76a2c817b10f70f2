/*
 * A small HTTP/1.1 test server that runs its own event loop on its own thread, so it keeps
 * answering while the test's thread blocks in a transfer. The constructor starts that thread and
 * waits on a semaphore until run() has listened on a free port. setResponse() and requestCount()
 * share the response table and the counters with the server thread under one mutex. Each
 * connection's request head is read whole, its path counted, and the stored response (or a 404)
 * sent after that response's delay.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 in a thread of its own, so that it answers while the
// test's thread is blocked in a transfer. Each path gets a fixed response; the server
// counts the requests it received.
#include <QByteArray>
#include <QEventLoop>
#include <memory>
#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

class LocalHttpServer {
public:
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/octet-stream";
        bool announceLength = true; // false: no Content-Length, the end of the body is the close
        qint64 stallAfter = -1;     // >= 0: sends that many bytes of the body, then nothing
        int delayMs = 0;            // wait before answering
    };

    LocalHttpServer()
        : m_thread(QThread::create([this] { run(); }))
    {
        m_thread->start();
        // Blocks until run() has stored the port, so url() and port() are set once construction
        // returns.
        m_ready.acquire();
    }
    ~LocalHttpServer()
    {
        // quit() ends the loop run() is in; its server and loop live on that thread's stack and
        // are destroyed before wait() returns.
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
    }
    LocalHttpServer(const LocalHttpServer &) = delete;
    LocalHttpServer &operator=(const LocalHttpServer &) = delete;

    void setResponse(const QString &path, const Response &response)
    {
        QMutexLocker lock(&m_mutex);
        m_responses.insert(path, response);
    }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }
    quint16 port() const { return m_port; }
    // An empty path gives the sum over every path.
    int requestCount(const QString &path = QString()) const
    {
        QMutexLocker lock(&m_mutex);
        if (path.isEmpty()) {
            int n = 0;
            for (int c : m_counts)
                n += c;
            return n;
        }
        return m_counts.value(path);
    }

private:
    void run()
    {
        QTcpServer server;
        // Port 0 lets the system choose a free port, read back on the next line.
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                serve(socket);
        });
        m_ready.release();
        QEventLoop loop;
        loop.exec();
    }

    void serve(QTcpSocket *socket)
    {
        // Shared so that every readyRead call on this socket adds to the same buffer.
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            if (request->contains("\r\n\r\n"))
                return; // one request per connection
            request->append(socket->readAll());
            if (!request->contains("\r\n\r\n"))
                return;
            // A request line such as "GET /a HTTP/1.1" splits into three parts; the second, "/a",
            // is the key; a line without a space gives an empty path.
            const QList<QByteArray> first = request->left(request->indexOf("\r\n")).split(' ');
            const QString path = first.size() > 1 ? QString::fromUtf8(first.at(1)) : QString();
            Response r;
            bool known = false;
            {
                QMutexLocker lock(&m_mutex);
                // Counted before the lookup, so paths without a response are counted too.
                m_counts[path] += 1;
                known = m_responses.contains(path);
                if (known)
                    r = m_responses.value(path);
            }
            if (!known) {
                r.status = 404;
                r.body = "<html><body>Not Found</body></html>";
                r.contentType = "text/html";
            }
            // The socket is the timer's context, so a socket deleted during the delay is never
            // answered.
            QTimer::singleShot(r.delayMs, socket, [socket, r] { answer(socket, r); });
        });
        // A stalled answer keeps the socket until the client closes it.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    static void answer(QTcpSocket *socket, const Response &r)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Error") + "\r\n";
        head += "Content-Type: " + r.contentType + "\r\nConnection: close\r\n";
        // Without a length, the client finds the end of the body only at the close.
        if (r.announceLength)
            head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        head += "\r\n";
        socket->write(head);
        if (r.stallAfter >= 0) {
            socket->write(r.body.left(r.stallAfter));
            return; // the connection stays open and silent
        }
        socket->write(r.body);
        socket->disconnectFromHost();
    }

    QThread *m_thread;
    QSemaphore m_ready;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QHash<QString, Response> m_responses;
    QHash<QString, int> m_counts;
};
