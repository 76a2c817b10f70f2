#pragma once
// A server on a socket of its own that takes every connection and never answers: what a
// sound or print server that has hung looks like to its clients. Its connections stay open
// until it goes (or release()).
//
//     SilentLocalServer silent;
//     QVERIFY(silent.start());
//     env.insert("CUPS_SERVER", silent.fullServerName());
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

class SilentLocalServer : public QLocalServer {
public:
    SilentLocalServer()
    {
        connect(this, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *s = nextPendingConnection())
                m_held.append(s); // read nothing, answer nothing, close nothing
        });
    }

    bool start() { return m_dir.isValid() && listen(m_dir.filePath(QStringLiteral("silent"))); }

    // A path beside the socket where nothing listens: a server that is not there at all.
    QString absentServerName() const { return m_dir.filePath(QStringLiteral("none")); }

    // The connections taken so far (never answered).
    const QList<QLocalSocket *> &held() const { return m_held; }
    // Forgets the connections taken so far; they stay open until the server goes.
    void release() { m_held.clear(); }

    // At last gives up: closes every connection taken and takes no more. A client that was
    // waiting gets its (failed) answer late.
    void hangUp()
    {
        close();
        for (QLocalSocket *s : std::as_const(m_held))
            s->abort();
        m_held.clear();
    }

private:
    QTemporaryDir m_dir;
    QList<QLocalSocket *> m_held;
};
