#pragma once

#include "store/fielddefinition.h"
#include "store/server/serverresult.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct pg_conn;

namespace songtao {

// The connection to a library kept on a PostgreSQL server, with the same
// promises as the file's: values are bound parameters, sent as the same
// GB18030 bytes the file holds (the server converts them to its UTF-8), a
// write transaction is the only writer of the library until it ends, and
// stamps move when another desk changes a table.
class ServerConnection
{
public:
    // A lock another desk holds is waited for this long, as for the file.
    static constexpr int kLockTimeoutMs = 3000;
    // An unreachable server is given up after this long.
    static constexpr int kConnectTimeoutSeconds = 10;
    // The channel the library's tables announce their changes on.
    static constexpr const char *kChangeChannel = "library_changed";

    ~ServerConnection();
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;

    // Connects to `url` (a libpq URI or connection string). On failure,
    // nothing and `error` holds the reason in the librarian's words.
    static std::unique_ptr<ServerConnection> open(const QString &url, QString *error);
    // The address as it may be shown: never a password.
    static QString shownAddress(const QString &url);
    // Why `url` may not be kept in a desk's settings, or nothing: it does
    // not read as a libpq address, or it carries a password (which belongs
    // in ~/.pgpass, PGPASSFILE or a service file, never in a settings file
    // or on a command line other users can list).
    static QString addressRefusal(const QString &url);

    // One statement with "?" for each value, all bound as text. Outside a
    // transaction a write runs in one of its own under the write lock.
    bool execute(const QString &statement, const QStringList &values);
    // A query's rows; a failed result when it cannot run.
    ServerResult query(const QString &statement, const QStringList &values);
    std::optional<qint64> queryInteger(const QString &statement, const QStringList &values);
    qint64 lastChanges() const { return m_lastChanges; }

    bool begin(bool write);
    // False, with the transaction over, when the server did not commit it
    // (a statement in it failed: the server then only rolls back).
    bool commit();
    bool rollback();
    bool inTransaction() const { return m_inTransaction; }

    bool wasBusy() const { return m_wasBusy; }
    // The connection broke during the last statement; the next transaction
    // or statement outside one connects again.
    bool wasLost() const { return m_lost; }
    // The last failure, as the server put it (for the librarian's message).
    QString lastError() const { return m_lastError; }

    qint64 changeStamp();
    qint64 tableStamp(const QString &table);
    qint64 schemaVersion();
    bool connected() const;
    // The socket the server's announcements arrive on, for an event loop to
    // watch; -1 when broken.
    int socket() const;
    // Reads what arrived on the socket (after asking the server for all it
    // holds, with `waitForServer`); true when another desk changed the
    // library since the last call.
    bool takeAnnouncements(bool waitForServer = false);
    // For the event loop's watch: reads what arrived without waiting; true
    // when another desk changed the library since the last call, whether
    // heard now or read in passing by a statement (or a reconnection, after
    // which nothing said meanwhile is known) since.
    bool takeChangesElsewhere();

    // Rows in bulk, inside a write transaction: `statement` is a COPY of
    // `table` FROM STDIN, its data is sent in pieces, then ended; the rows
    // are in the table once endCopyIn() says so.
    bool beginCopyIn(const QString &statement, const QString &table);
    bool putCopyData(QByteArrayView data);
    bool endCopyIn();

    std::optional<QStringList> tableNames();
    bool tableExists(const QString &name);
    bool createTable(const QString &name, const FieldDefinitions &fields);
    QString temporaryTable(const QString &name) const;
    QString address() const { return shownAddress(m_url); }

private:
    explicit ServerConnection(pg_conn *connection, QString url);
    bool prepareSession();
    bool reconnectIfLost();
    ServerResult run(const QByteArray &statement, const QStringList &values);
    bool runCommand(const char *statement);
    bool takeWriteLock();
    void noteFailure(const ServerResult &result);
    void noteWritten(const QString &statement);
    void changedOutside();

    pg_conn *m_connection = nullptr;
    QString m_url;
    bool m_inTransaction = false;
    bool m_holdsWriteLock = false;
    bool m_transactionFailed = false;
    bool m_wasBusy = false;
    bool m_lost = false;
    qint64 m_lastChanges = 0;
    QString m_lastError;
    struct NumberedStatement
    {
        QByteArray text;
        int parameters = 0;
    };
    // The store's SQL texts, numbered for the server, by their text.
    QHash<QString, NumberedStatement> m_statements;
    qint64 m_stamp = 0;
    qint64 m_tablesEpoch = 0;
    qint64 m_schemaVersion = 0;
    QHash<QString, qint64> m_tableStamps;
    QString m_copiedTable; // the table a COPY in progress fills
    bool m_changedElsewhere = false;
};

} // namespace songtao
