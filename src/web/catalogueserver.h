#pragma once

#include "web/answercache.h"
#include "web/webcatalogue.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QtHttpServer/QAbstractHttpServer>

class QTcpSocket;

namespace songtao {

class Database;
class GuardedTcpServer;

// The read-only catalogue for browsers on the school network: the search
// page, a page per book, the JSON they are made from, and the page's own
// script and style. Runs in the program's event loop beside the library's
// connection: every answer reads the current index, and other desks'
// changes on a server library are heard as they are announced.
//
// No route writes and no answer names a reader. Only GET and HEAD are
// answered; requests too large, too many connections and clients too slow
// to finish a request are cut off before they cost the others anything.
class CatalogueServer final : public QAbstractHttpServer
{
    Q_OBJECT
public:
    struct Limits
    {
        int maxConnections = 900;
        qint64 maxRequestBytes = 16 * 1024;
        int maxHeaders = 64;
        // From a connection's start, or its last answer, to a whole request.
        int requestMs = 10000;
        // How long a kept answer may lag a change made anywhere: while
        // requests stream in, the library's change stamps (a statement and
        // file locks each on a file) are read at most this often.
        int freshnessMs = 250;
    };

    // Holds run out by `clock`'s days (the command's --date, the window's
    // clock); without one, by the calendar's.
    explicit CatalogueServer(Database &database, const Clock *clock = nullptr,
                             QObject *parent = nullptr);
    CatalogueServer(Database &database, Limits limits, const Clock *clock = nullptr,
                    QObject *parent = nullptr);
    ~CatalogueServer() override;

    // Starts listening; port 0 takes a free one. False when the address
    // cannot be bound (taken, or not this machine's).
    bool start(const QHostAddress &address, quint16 port);
    void stop();
    bool isListening() const;
    quint16 port() const;
    QHostAddress address() const;
    // Connections open now, idle ones included.
    int openConnections() const;
    // Why the last start failed, in the system's words.
    QString errorText() const;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    WebAnswer answerTo(const QHttpServerRequest &request);

    WebCatalogue m_catalogue;
    AnswerCache m_answers;
    // The page's script and style by address, read once.
    QHash<QByteArray, WebAnswer> m_files;
    Limits m_limits;
    GuardedTcpServer *m_tcp = nullptr;
    QString m_error;
};

} // namespace songtao
