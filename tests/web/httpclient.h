#pragma once

#include <QByteArray>
#include <QHash>

namespace songtao::test {

// What came back for one request, read from a raw socket so that the test
// sees exactly what a browser would (and can send what no browser would).
struct HttpReply
{
    int status = 0; // 0 when nothing whole came back in time
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    bool closed = false; // the server closed the connection
};

// Sends `request` as it is to 127.0.0.1:`port` and reads one answer, the
// event loop running meanwhile (the server may be in this process).
HttpReply exchange(quint16 port, const QByteArray &request, int timeoutMs = 5000);
// A GET of `target` (an address as sent on the request line).
HttpReply get(quint16 port, const QByteArray &target, int timeoutMs = 5000);

} // namespace songtao::test
