/*
 * Sends raw bytes to a local port and reads back one HTTP answer, polling the socket while the
 * event loop runs so a server in the same process can answer. exchange keeps every byte it
 * receives in one buffer and passes the whole buffer to parseReply on each turn. parseReply parses
 * again from the start and says whether the answer is complete. A body is complete once
 * Content-Length bytes have arrived, at once for a HEAD, and otherwise only when the server has
 * closed.
 */
#include "httpclient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>

namespace songtao::test {
namespace {

// One answer parsed from `data`; false while it is not whole.
bool parseReply(const QByteArray &data, bool closed, bool head, HttpReply &reply)
{
    // Nothing is parsed until the blank line that ends the headers has arrived.
    const qsizetype headEnd = data.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    const QList<QByteArray> lines = data.left(headEnd).split('\n');
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    reply.status = statusLine.value(1).toInt();
    reply.headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            reply.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                 lines[i].mid(colon + 1).trimmed());
    }
    const QByteArray body = data.mid(headEnd + 4);
    // The answer to a HEAD has the length of a body it does not carry.
    if (head)
        return true;
    if (reply.headers.contains("content-length")) {
        const qsizetype length = reply.headers.value("content-length").toLongLong();
        if (body.size() < length)
            return false;
        reply.body = body.left(length);
        return true;
    }
    reply.body = body;
    // Without a length the body may still be growing, so only a closed connection makes it whole.
    return closed;
}

} // namespace

HttpReply exchange(quint16 port, const QByteArray &request, int timeoutMs)
{
    HttpReply reply;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    QDeadlineTimer deadline(timeoutMs);
    bool written = false;
    QByteArray data;
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!written && socket.state() == QAbstractSocket::ConnectedState) {
            socket.write(request);
            written = true;
        }
        data += socket.readAll();
        // Closed counts only after writing, so a socket that has not yet connected is not mistaken
        // for a finished answer.
        const bool closed = written && socket.state() == QAbstractSocket::UnconnectedState;
        if (parseReply(data, closed, request.startsWith("HEAD "), reply)) {
            reply.closed = closed;
            return reply;
        }
        // A socket that falls back to unconnected before the request was written could not
        // connect, so there is nothing to wait for.
        if (closed || (!written && socket.state() == QAbstractSocket::UnconnectedState)) {
            reply.closed = true;
            break;
        }
        socket.waitForReadyRead(5);
    }
    // Reaching here means no whole answer came, so status is forced to 0 even if a status line was
    // parsed.
    reply.status = 0;
    return reply;
}

HttpReply get(quint16 port, const QByteArray &target, int timeoutMs)
{
    return exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", timeoutMs);
}

} // namespace songtao::test
