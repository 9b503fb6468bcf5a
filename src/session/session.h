#pragma once

#include "store/database.h"

#include <QString>
#include <QStringList>

namespace songtao {

// What the pages and commands truly share: the library's folder and the one
// open connection to its database file. Operations take the narrow parts
// they need (a Database&, a folder), never the session itself below this
// layer.
class Session
{
public:
    // The library kept in `dataFolder` (数据库.sdb and its backups); an empty
    // text means the program's folder, looked up at each use.
    explicit Session(QString dataFolder = {});
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;
    ~Session();

    QString dataFolder() const;
    QString databasePath() const;
    // Keeps the library on a PostgreSQL server at `address` (a libpq
    // connection URI) instead of the folder's file, from the next opening.
    // An empty address goes back to the file.
    void setServerAddress(const QString &address);
    QString serverAddress() const { return m_serverAddress; }
    bool onServer() const { return !m_serverAddress.isEmpty(); }
    // Where the library lives, as it may be shown: the file's path, or the
    // server's address without a password.
    QString location() const;
    Database &database() { return m_database; }

    // Opens the database file (creating it when missing) and makes the four
    // tables ready; or connects to the server library, whose tables its
    // set-up made. The messages to show, in order; none when all is ready.
    QStringList openLibrary();
    // Closes the connection; an uncommitted transaction is discarded.
    void close();

private:
    QString m_dataFolder;
    QString m_serverAddress;
    Database m_database;
};

} // namespace songtao
