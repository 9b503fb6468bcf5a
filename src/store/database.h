#pragma once

#include "store/fielddefinition.h"
#include "store/soundnessmark.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace songtao {

class ServerConnection;

// Stamps come from one counter of the process: a new opening (a file
// replaced by a restored backup, a server connected again) never repeats a
// stamp given out before, so a cache filled earlier never looks current.
qint64 nextChangeStamp();

// The one connection to the library: its database file, or a library kept
// on a PostgreSQL server (openServer). Statements and values cross as GBK
// bytes; values are always bound parameters ("?") and bound as TEXT, so a
// value can never change what a statement does. One SQL text serves both
// engines; where they differ (temporary tables, title matching, making a
// table) the difference is asked of this class.
class Database
{
public:
    // How long a statement waits for another program's lock on the file
    // (a window and a command on one library) before it gives up.
    static constexpr int kBusyTimeoutMs = 3000;
    // How long any one reading of a file from outside may run before it is
    // given up: far more than a whole check of a large library takes.
    static constexpr std::chrono::milliseconds kForeignLimit{60000};

public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Closes an open connection first. Without `createIfMissing` the file
    // must exist already.
    bool open(const QString &path, bool createIfMissing);
    // The existing file, for reading only: nothing can change it, not even a
    // rollback of a journal left behind.
    bool openReadOnly(const QString &path);
    // The existing file as it is, without the soundness check of the other
    // openings: for reading what a damaged file still holds, or for keeping a
    // file whose tables all read whole although SQLite's check finds fault
    // in it. Never used for an ordinary opening.
    bool openUnchecked(const QString &path, bool readOnly);
    // A file from outside (a backup to restore, a library to check), for
    // reading only, its own schema distrusted (see distrust()). `asStored`
    // reads the file alone as it lies on disk: no lock taken, no journal or
    // WAL beside it read or made; for a finished file no program writes to.
    // Otherwise it is read as a library is, under its locks.
    bool openForeign(const QString &path, bool asStored,
                     std::chrono::milliseconds limit = kForeignLimit);
    // From now on the open connection runs nothing the file itself declares
    // (no trigger, no view, no function in its schema; SQLite's defensive
    // mode) and every statement stops once `limit` has passed: a hostile
    // file can neither act nor keep a check running forever. False when
    // SQLite cannot be told so.
    bool distrust(std::chrono::milliseconds limit = kForeignLimit);
    // A statement stopped by that limit since the connection opened.
    bool timedOut() const { return m_timedOut; }
    // A library on a PostgreSQL server at `url` (a libpq URI or connection
    // string). On failure `error` holds the reason in the librarian's words.
    bool openServer(const QString &url, QString *error = nullptr);
    bool isServer() const { return m_server != nullptr; }
    // The server connection while one is open, for the engine's own parts.
    ServerConnection *server() const { return m_server.get(); }
    // Where the library lives, as it may be shown: the file's path, or the
    // server's address without any password.
    QString location() const;
    bool isOpen() const { return m_connection != nullptr || m_server != nullptr; }
    // For the library's own file: a checked opening of the file exactly as
    // this program last left it (by its mark, see SoundnessMark) skips the
    // whole-file check, and a close after only our own commits renews the
    // mark. Other files (backups, copies, probes) are checked every time.
    void rememberSoundness(bool remember);
    // Whether the last opening ran SQLite's whole-file check.
    bool checkedInFull() const { return m_checkedInFull; }
    // Changes of an uncommitted transaction are discarded here.
    bool close();

    // One statement that returns no rows. An update or delete matching no row
    // still succeeds; an empty statement or a closed database fails, and so
    // does every statement after SQLite rolled back a transaction of ours on
    // its own (a full disk, an I/O error): run outside it, it would last
    // alone, and the all-or-nothing of the transaction would be gone.
    bool execute(const QString &statement, const QStringList &values = {});
    // Rows the last successful insert, update or delete changed.
    qint64 lastChanges() const;

    // A deferred transaction; fails while one is already open.
    bool beginTransaction();
    // One that takes the write lock at once (waiting up to the busy timeout):
    // what it reads cannot be changed by another program before it commits,
    // so a write computed from that reading never works from stale data.
    bool beginWriteTransaction();
    // Fails when none is open. A failed commit leaves the transaction open
    // (SQLite keeps it when, say, the disk is full), so callers roll back.
    bool commitTransaction();
    // Discards everything since beginTransaction(); harmless when none is open.
    bool rollbackTransaction();
    bool inTransaction() const;

    // SQLite's full integrity check: what it found wrong, or nothing.
    QStringList integrityProblems();

    // The names of the tables in the file, in their order of creation;
    // nothing when it cannot be read.
    std::optional<QStringList> tableNames();

    // A table or view whose name matches `name` under LIKE.
    bool tableExists(const QString &name);
    bool createTable(const QString &name, const FieldDefinitions &fields);
    bool deleteAllRows(const QString &table);
    // A table of this connection alone, gone when it closes; its rows read
    // back in the order written with "order by rowid". `columns` as in
    // CREATE TABLE. The name to use in statements is temporaryTable(name).
    bool createTemporaryTable(const QString &name, const QString &columns);
    QString temporaryTable(const QString &name) const;
    // The condition that `column` matches a LIKE pattern bound as the next
    // value: "%" and "_" per character, ASCII letters in either case, every
    // other character exactly, no escape character.
    QString likeCondition(const QString &column) const;
    // Rows changed by the last insert, update or delete that ran.
    qint64 lastChangeCount() const;

    // The first column of the first row as an integer, for counts and
    // existence checks; nothing when the statement fails or returns no row.
    std::optional<qint64> queryInteger(const QString &statement, const QStringList &values = {});

    // Changes since the connection opened, made by it or committed by another
    // connection to the same file: while it stays the same, every table reads
    // as it did, so a count taken earlier still holds. A new opening never
    // repeats a stamp given out before. Tables made or dropped leave it.
    qint64 changeStamp();
    // The same for one table: it moves when a row of that table is written
    // by this connection, when a transaction is rolled back, when another
    // connection commits anything, when any table is made, dropped or
    // altered, and at a new opening. A cache of one table (the scan desk's
    // book codes) stays valid across the lendings that leave it alone.
    qint64 tableStamp(const QString &table);
    // Moves with every table made, dropped or altered.
    qint64 schemaVersion();

    // On a server: the socket other desks' change announcements arrive on,
    // for an event loop to watch; -1 on a file, or while the connection is
    // broken (it comes back at the next statement, on another socket).
    int announcementSocket() const;
    // Reads what has arrived on that socket without waiting for the server,
    // moving the stamps of the tables other desks changed. True when another
    // desk changed the library since the last call: heard now, or read in
    // passing by a statement since (or a reconnection). Always false on a
    // file, whose stamps are read at each look.
    bool takeAnnouncements();

    // True once any statement had to give up because another program held
    // the file locked for longer than the busy timeout; cleared at open and
    // when a transaction begins.
    bool wasBusy() const;
    // The server connection broke during the last statement (never on a
    // file); the next action connects again.
    bool wasLost() const;
    // What the librarian is told after wasLost(), with the cause; empty
    // when the connection held. The server rolled back what the broken
    // connection had begun, so nothing of the action was written.
    QString lostConnectionNotice() const;
    // The last failure as the engine put it, for a message that names the
    // cause (a missing right on the server, a broken connection).
    QString lastError() const;
    // Records a result code of a call on this connection (for wasBusy()).
    void noteResult(int resultCode);

    // The raw connection, for the record set.
    sqlite3 *connection() const { return m_connection; }

private:
    bool openWith(const QString &path, int flags, bool checked = true,
                  std::optional<std::chrono::milliseconds> distrusted = std::nullopt);
    static int pastDeadline(void *database);
    bool provesSound(sqlite3 *connection, const QString &path);
    void keepSoundnessMark();
    sqlite3_stmt *cachedStatement(const QString &statement);
    void clearStatementCache();

    sqlite3 *m_connection = nullptr;
    std::unique_ptr<ServerConnection> m_server;
    // Imports run the same insert thousands of times; preparing it once
    // keeps a 20,000-row import well under a second.
    QHash<QString, sqlite3_stmt *> m_statements;
    // Set by beginTransaction(), cleared when it is committed or rolled back.
    bool m_transactionBegun = false;
    bool m_wasBusy = false;
    bool m_timedOut = false;
    std::chrono::steady_clock::time_point m_deadline;
    QString m_path;
    bool m_remembersSoundness = false;
    bool m_checkedInFull = false;
    bool m_sawDamage = false; // SQLite reported a damaged page since the opening
    std::optional<FileIdentity> m_vouchedIdentity; // set when the opening proved it sound
    qint64 m_openDataVersion = 0;
    qint64 m_stamp = 0; // 0: none given out on this connection yet
    std::array<qint64, 2> m_stampSeen{};
    // Per table (by its stored name's bytes): the stamp of its last row
    // written; every table reads as m_tablesEpoch at least.
    QHash<QByteArray, qint64> m_tableStamps;
    qint64 m_tablesEpoch = 0; // 0: to be given out at the next call
    std::array<qint64, 2> m_tablesSeen{}; // data_version, schema_version
    static void rowWritten(void *database, int operation, const char *schema, const char *table,
                           long long rowId);
    static void rolledBack(void *database);
};

// True when `tail` (what SQLite left unread after preparing one statement)
// holds another statement: one that would never run, so every entry point
// refuses the whole text rather than run only its first part.
bool hasSecondStatement(const char *tail);

// Binds `values` in order as GBK text; false when the counts do not agree.
bool bindTextValues(sqlite3_stmt *statement, const QStringList &values);

} // namespace songtao
