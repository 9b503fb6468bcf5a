#pragma once

#include <QHash>
#include <QTcpServer>

class QTcpSocket;
class QTimer;

namespace songtao {

// Limits the HTTP server itself does not set, applied to each connection
// before its bytes reach the server's parser: the connection count, the
// size of a request, its header lines, and the time a client may take to
// send a whole request. A connection over a limit gets its refusal (503,
// 414 or 431) and is closed, as does one whose request the HTTP server
// cannot parse or whose first byte can start no request line, such as a
// TLS handshake (400); the others never wait for it, since nothing here
// blocks.
class GuardedTcpServer final : public QTcpServer
{
    Q_OBJECT
public:
    struct Limits
    {
        int maxConnections = 900;
        qint64 maxRequestBytes = 16 * 1024;
        int maxHeaders = 64;
        int requestMs = 10000;
        qint64 maxRequestLineBytes = 8 * 1024; // the method, the address, the version
    };

    explicit GuardedTcpServer(Limits limits, QObject *parent = nullptr);

    // A request on `socket` was read whole and is being answered: the next
    // one has its own size and time.
    void answered(QTcpSocket *socket);
    int openConnections() const { return int(m_connections.size()); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Connection
    {
        QTimer *deadline = nullptr;
        qint64 received = 0;
        qint64 requestLineEnd = -1; // where the first line ends, once seen
        bool methodSeen = false; // the request line's first byte has come
        int lineEnds = 0; // of the request head so far
        bool headEnded = false;
        // Our look at its bytes; broken when the HTTP server gave up on it.
        QMetaObject::Connection looking;
        bool refused = false;
    };
    void look(QTcpSocket *socket);
    void closingUnanswered(QTcpSocket *socket);
    void refuse(QTcpSocket *socket, int status, const QByteArray &reason);

    Limits m_limits;
    QHash<QTcpSocket *, Connection> m_connections;
};

} // namespace songtao
