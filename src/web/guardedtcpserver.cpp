#include "web/guardedtcpserver.h"

#include <QTcpSocket>
#include <QTimer>

#include <cstring>
#include <functional>

namespace songtao {
namespace {

// The HTTP server closes a connection whose request its parser cannot read
// without a word of answer; closing is all it does then, so the socket
// itself hears it and the client gets its 400 first.
class GuardedSocket final : public QTcpSocket
{
public:
    GuardedSocket(std::function<void(QTcpSocket *)> beforeClosing, QObject *parent)
        : QTcpSocket(parent), m_beforeClosing(std::move(beforeClosing))
    { }

    void disconnectFromHost() override
    {
        // Not when closed or aborted by us (closing shuts the device first).
        if (m_beforeClosing && state() == ConnectedState && isWritable())
            m_beforeClosing(this);
        QTcpSocket::disconnectFromHost();
    }

private:
    std::function<void(QTcpSocket *)> m_beforeClosing;
};

// A request line starts with its method, a token (RFC 9110's tchar); empty
// lines before it are allowed. Anything else, such as the 0x16 that opens
// a TLS handshake sent to this plain port, is no HTTP: such a client sends
// no line end, and the parser would wait for one until the deadline.
bool canStartRequestLine(char byte)
{
    const auto c = static_cast<unsigned char>(byte);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

QByteArray refusal(int status, const QByteArray &reason)
{
    const QByteArray body = QByteArray::number(status) + ' ' + reason + '\n';
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
        + "\r\nContent-Type: text/plain; charset=utf-8\r\n"
          "X-Content-Type-Options: nosniff\r\nConnection: close\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

GuardedTcpServer::GuardedTcpServer(Limits limits, QObject *parent)
    : QTcpServer(parent), m_limits(limits)
{
    // A class opening the page at once, each browser with several
    // connections, must not wait for the kernel's queue (50 by default).
    setListenBacklogSize(1024);
}

void GuardedTcpServer::incomingConnection(qintptr descriptor)
{
    auto *socket =
        new GuardedSocket([this](QTcpSocket *closing) { closingUnanswered(closing); }, this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (openConnections() >= m_limits.maxConnections) {
        refuse(socket, 503, "Service Unavailable");
        return;
    }
    Connection connection;
    connection.deadline = new QTimer(socket);
    connection.deadline->setSingleShot(true);
    connection.deadline->setInterval(m_limits.requestMs);
    // A client that sends nothing, or one byte at a time, gives its place up.
    connect(connection.deadline, &QTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    connection.deadline->start();
    // Heard through the timer, a child of the socket: the HTTP server drops
    // every connection of a socket whose request it cannot parse.
    connect(connection.deadline, &QObject::destroyed, this,
            [this, socket] { m_connections.remove(socket); });
    // Connected before the HTTP server's own slot, so it looks first.
    connection.looking =
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { look(socket); });
    m_connections.insert(socket, connection);
    addPendingConnection(socket);
}

void GuardedTcpServer::answered(QTcpSocket *socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    found->received = 0;
    found->requestLineEnd = -1;
    found->methodSeen = false;
    found->lineEnds = 0;
    found->headEnded = false;
    found->deadline->start();
}

void GuardedTcpServer::look(QTcpSocket *socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    // The parser reads everything that arrived on each call, so what is
    // available now is what came since the last look.
    const QByteArray arrived = socket->peek(socket->bytesAvailable());
    for (qsizetype i = 0; !found->methodSeen && i < arrived.size(); ++i) {
        if (arrived[i] == '\r' || arrived[i] == '\n')
            continue;
        found->methodSeen = true;
        if (!canStartRequestLine(arrived[i])) {
            refuse(socket, 400, "Bad Request");
            return;
        }
    }
    if (found->requestLineEnd < 0) {
        const qsizetype lineEnd = arrived.indexOf('\n');
        if (lineEnd >= 0)
            found->requestLineEnd = found->received + lineEnd;
    }
    found->received += arrived.size();
    if (!found->headEnded) {
        found->lineEnds += int(arrived.count('\n'));
        found->headEnded = arrived.contains("\r\n\r\n") || arrived.contains("\n\n");
    }
    // The HTTP server answers nothing to a request its parser refuses: it
    // only drops its (and our) connections to the socket. Once its slot has
    // run, a socket our look was cut from gets its 400 here.
    QTimer::singleShot(0, found->deadline, [this, socket] {
        const auto again = m_connections.constFind(socket);
        if (again != m_connections.cend() && !again->refused && !again->looking)
            refuse(socket, 400, "Bad Request");
    });
    // Only GET and HEAD are answered, and neither has a body: a request is
    // its head, and a head this large is no browser's.
    const bool longLine = found->requestLineEnd > m_limits.maxRequestLineBytes
        || (found->requestLineEnd < 0 && found->received > m_limits.maxRequestLineBytes);
    if (longLine)
        refuse(socket, 414, "URI Too Long");
    else if (found->received > m_limits.maxRequestBytes)
        refuse(socket, 431, "Request Header Fields Too Large");
    else if (found->lineEnds > m_limits.maxHeaders + 1) {
        refuse(socket, 431, "Request Header Fields Too Large");
    }
}

void GuardedTcpServer::closingUnanswered(QTcpSocket *socket)
{
    const auto found = m_connections.find(socket);
    // Closed with a request begun and never answered: the parser gave up on
    // it (an answered request starts the count again).
    if (found == m_connections.end() || found->refused || found->received == 0)
        return;
    found->refused = true;
    socket->write(refusal(400, "Bad Request"));
    // Out before the HTTP server lets the socket go.
    socket->flush();
}

void GuardedTcpServer::refuse(QTcpSocket *socket, int status, const QByteArray &reason)
{
    if (const auto found = m_connections.find(socket); found != m_connections.end())
        found->refused = true;
    // The HTTP server's parser is never shown the rest: its slots go.
    disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    socket->write(refusal(status, reason));
    // Closing with unread bytes would reset the connection and could lose
    // the refusal on its way: what the client still sends is read and
    // dropped for a moment first.
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    socket->readAll();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(300, socket, [socket] { socket->disconnectFromHost(); });
    // A client that never reads its refusal is not waited for.
    QTimer::singleShot(2000, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
}

} // namespace songtao
