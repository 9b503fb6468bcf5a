#include "store/database.h"

#include "common/gbk.h"
#include "store/gbklike.h"
#include "store/recordset.h"
#include "store/server/serverconnection.h"
#include "store/soundnessmark.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cstring>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

namespace {

constexpr int kStatementCacheLimit = 64;

// SQLite's quick check: every page and record well formed (indexes, which
// the library's tables never have, are not compared with their tables).
bool isSound(sqlite3 *connection)
{
    sqlite3_stmt *check = nullptr;
    bool sound =
        sqlite3_prepare_v2(connection, "PRAGMA quick_check(1)", -1, &check, nullptr) == SQLITE_OK
        && sqlite3_step(check) == SQLITE_ROW
        && qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)), "ok") == 0;
    sqlite3_finalize(check);
    return sound;
}

std::optional<qint64> dataVersionOf(sqlite3 *connection)
{
    sqlite3_stmt *pragma = nullptr;
    std::optional<qint64> version;
    if (sqlite3_prepare_v2(connection, "PRAGMA data_version", -1, &pragma, nullptr) == SQLITE_OK
        && sqlite3_step(pragma) == SQLITE_ROW)
        version = sqlite3_column_int64(pragma, 0);
    sqlite3_finalize(pragma);
    return version;
}

} // namespace

qint64 nextChangeStamp()
{
    static qint64 lastIssued = 0;
    return ++lastIssued;
}

bool hasSecondStatement(const char *tail)
{
    for (; tail != nullptr && *tail != '\0'; ++tail) {
        if (*tail != ' ' && *tail != ';' && *tail != '\n' && *tail != '\r' && *tail != '\t')
            return true;
    }
    return false;
}

bool bindTextValues(sqlite3_stmt *statement, const QStringList &values)
{
    if (sqlite3_bind_parameter_count(statement) != values.size())
        return false;
    for (int i = 0; i < values.size(); ++i) {
        const QByteArray bytes = toGbk(values[i]);
        if (sqlite3_bind_text(statement, i + 1, bytes.constData(), int(bytes.size()),
                              SQLITE_TRANSIENT)
            != SQLITE_OK)
            return false;
    }
    return true;
}

Database::Database() = default;

Database::~Database()
{
    close();
}

bool Database::open(const QString &path, bool createIfMissing)
{
    int flags = SQLITE_OPEN_READWRITE;
    if (createIfMissing) {
        flags |= SQLITE_OPEN_CREATE;
        // SQLite would make it readable by every user of the computer (0644
        // less the umask); a library is its owner's alone, and its journal
        // takes the file's permissions. An existing file keeps its own.
        if (!path.isEmpty()) {
            const int fd = ::open(QFile::encodeName(path).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0)
                ::close(fd);
        }
    }
    return openWith(path, flags);
}

bool Database::openServer(const QString &url, QString *error)
{
    close();
    m_wasBusy = false;
    m_timedOut = false;
    m_server = ServerConnection::open(url, error);
    return m_server != nullptr;
}

int Database::announcementSocket() const
{
    return m_server && m_server->connected() ? m_server->socket() : -1;
}

bool Database::takeAnnouncements()
{
    return m_server && m_server->takeChangesElsewhere();
}

QString Database::location() const
{
    return m_server ? m_server->address() : m_path;
}

bool Database::wasBusy() const
{
    return m_server ? m_server->wasBusy() : m_wasBusy;
}

QString Database::lastError() const
{
    if (m_server)
        return m_server->lastError();
    return m_connection ? QString::fromUtf8(sqlite3_errmsg(m_connection)) : QString();
}

bool Database::wasLost() const
{
    return m_server && m_server->wasLost();
}

QString Database::lostConnectionNotice() const
{
    if (!wasLost())
        return {};
    return u"与图书馆服务器的连接中断，这次操作没有写入任何内容："_s + lastError();
}

bool Database::openReadOnly(const QString &path)
{
    return openWith(path, SQLITE_OPEN_READONLY);
}

bool Database::openUnchecked(const QString &path, bool readOnly)
{
    return openWith(path, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, false);
}

bool Database::openForeign(const QString &path, bool asStored, std::chrono::milliseconds limit)
{
    return openWith(path, SQLITE_OPEN_READONLY | (asStored ? SQLITE_OPEN_URI : 0), true, limit);
}

bool Database::distrust(std::chrono::milliseconds limit)
{
    if (m_connection == nullptr)
        return false;
    m_deadline = std::chrono::steady_clock::now() + limit;
    sqlite3_progress_handler(m_connection, 1000, &Database::pastDeadline, this);
    // Each setting is read back: a connection that kept trusting the file
    // must not be taken for one that does not.
    for (const auto &[option, value] :
         {std::pair{SQLITE_DBCONFIG_DEFENSIVE, 1}, std::pair{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
          std::pair{SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
          std::pair{SQLITE_DBCONFIG_ENABLE_VIEW, 0}}) {
        int now = -1;
        if (sqlite3_db_config(m_connection, option, value, &now) != SQLITE_OK || now != value)
            return false;
    }
    return true;
}

int Database::pastDeadline(void *database)
{
    auto *self = static_cast<Database *>(database);
    if (std::chrono::steady_clock::now() < self->m_deadline)
        return 0;
    self->m_timedOut = true;
    return 1;
}

bool Database::openWith(const QString &path, int flags, bool checked,
                        std::optional<std::chrono::milliseconds> distrusted)
{
    close();
    m_wasBusy = false;
    m_timedOut = false;
    if (path.isEmpty())
        return false;
    // SQLite would open a directory "successfully" and only fail on first
    // use, and opening a FIFO would wait for a writer that never comes.
    const QFileInfo file(path);
    if (file.isDir() || (file.exists() && !file.isFile()))
        return false;

    sqlite3 *connection = nullptr;
    QByteArray fileName = path.toUtf8(); // the platform's own file name
    if (flags & SQLITE_OPEN_URI) {
        // immutable: the file is read as it lies, with no lock and nothing
        // made or read beside it (a WAL-mode file's -wal and -shm).
        fileName = "file:" + QUrl::toPercentEncoding(file.absoluteFilePath(), "/") + "?immutable=1";
    }
    if (sqlite3_open_v2(fileName.constData(), &connection, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(connection);
        return false;
    }
    sqlite3_busy_timeout(connection, kBusyTimeoutMs);
    if (distrusted) {
        m_connection = connection;
        const bool distrustful = distrust(*distrusted);
        m_connection = nullptr;
        if (!distrustful) {
            sqlite3_close_v2(connection);
            return false;
        }
    }
    // The four tables have no index of their own (their shape is fixed), so
    // lookups at the counter scan the book table; with SQLite's default 2 MB
    // cache every such scan reads the whole table again from the system.
    // A cache that holds a school's whole catalogue keeps it in memory; it
    // is a setting of this connection only, the file is not touched.
    sqlite3_exec(connection, "PRAGMA cache_size = -131072", nullptr, nullptr, nullptr);
    // A file that is not a database, or is damaged at the header or inside,
    // opens lazily; checking it now turns that into a failed opening, so
    // that nothing is ever written into a damaged file to spread the damage.
    // (About 0.1 s for a 50 MB file.)
    // A foreign file (a backup to restore) never opens on a mark.
    m_checkedInFull = checked;
    const bool sound =
        !checked || (distrusted ? isSound(connection) : provesSound(connection, path));
    if (!sound || !registerGbkLike(connection)) {
        noteResult(sqlite3_errcode(connection));
        sqlite3_close_v2(connection);
        return false;
    }
    // The library's own file, proved sound, is read through a memory map:
    // a lookup that steps over a million books (the four tables have no
    // index) then costs no system call per page, about a third of the time.
    // Files of others (backups, damaged ones) keep plain reads, which report
    // a failing disk as an error rather than a signal.
    if (checked && !distrusted && m_remembersSoundness)
        sqlite3_exec(connection, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
    m_connection = connection;
    m_path = path;
    m_sawDamage = false;
    m_stamp = 0;
    m_tablesEpoch = 0;
    m_tableStamps.clear();
    sqlite3_update_hook(connection, &Database::rowWritten, this);
    sqlite3_rollback_hook(connection, &Database::rolledBack, this);
    return true;
}

void Database::noteResult(int resultCode)
{
    const int primary = resultCode & 0xFF;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        m_wasBusy = true;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        m_sawDamage = true;
}

void Database::rememberSoundness(bool remember)
{
    m_remembersSoundness = remember;
}

bool Database::provesSound(sqlite3 *connection, const QString &path)
{
    m_vouchedIdentity.reset();
    if (!m_remembersSoundness)
        return isSound(connection);
    const SoundnessMark mark(path);
    // Read under one shared lock: no other program's commit falls between
    // the check (or the mark's comparison) and the identity taken with it.
    if (sqlite3_exec(connection, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return isSound(connection);
    const std::optional<qint64> version = dataVersionOf(connection);
    std::optional<FileIdentity> identity = fileIdentity(connection, path);
    bool sound = false;
    if (version && identity && mark.vouches(*identity)) {
        // Pages read from now on are still checked one by one as they load.
        sqlite3_exec(connection, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
        sound = true;
        m_checkedInFull = false;
    } else {
        sound = isSound(connection);
        identity = fileIdentity(connection, path);
        if (sound && version && identity)
            mark.recordChecked(*identity);
        else if (!sound)
            mark.forget();
    }
    // The reason it failed (a lock held elsewhere), before COMMIT resets it.
    if (!sound)
        noteResult(sqlite3_errcode(connection));
    sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr);
    if (sound && version && identity) {
        m_vouchedIdentity = identity;
        m_openDataVersion = *version;
    }
    return sound;
}

void Database::keepSoundnessMark()
{
    if (!m_vouchedIdentity || m_connection == nullptr || inTransaction())
        return;
    const SoundnessMark mark(m_path);
    if (m_sawDamage) {
        mark.forget();
        return;
    }
    // Only our own commits changed the file when no other connection
    // committed since the opening: it is then as sound as it was.
    if (sqlite3_exec(m_connection, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    const std::optional<qint64> version = dataVersionOf(m_connection);
    const std::optional<FileIdentity> identity = fileIdentity(m_connection, m_path);
    sqlite3_exec(m_connection, "COMMIT", nullptr, nullptr, nullptr);
    if (version != m_openDataVersion || !identity)
        mark.forget();
    else if (*identity != *m_vouchedIdentity)
        mark.recordKept(*identity);
}

bool Database::close()
{
    // Dropping the server connection ends it; the server rolls back what
    // was not committed.
    m_server.reset();
    if (m_connection == nullptr)
        return true;
    keepSoundnessMark();
    m_vouchedIdentity.reset();
    clearStatementCache();
    m_transactionBegun = false;
    // close_v2 keeps the connection alive for a record set that still holds
    // a statement; that statement learns of the close on its next use.
    const bool closed = sqlite3_close_v2(m_connection) == SQLITE_OK;
    m_connection = nullptr;
    return closed;
}

void Database::clearStatementCache()
{
    for (sqlite3_stmt *statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    m_statements.clear();
}

sqlite3_stmt *Database::cachedStatement(const QString &statement)
{
    if (sqlite3_stmt *cached = m_statements.value(statement)) {
        sqlite3_reset(cached);
        sqlite3_clear_bindings(cached);
        return cached;
    }
    const QByteArray sql = toGbk(statement);
    sqlite3_stmt *prepared = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_connection, sql.constData(), int(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &prepared, &tail);
    noteResult(rc);
    if (rc != SQLITE_OK || prepared == nullptr)
        return nullptr;
    if (hasSecondStatement(tail)) {
        sqlite3_finalize(prepared);
        return nullptr;
    }
    if (m_statements.size() >= kStatementCacheLimit)
        clearStatementCache();
    m_statements.insert(statement, prepared);
    return prepared;
}

bool Database::execute(const QString &statement, const QStringList &values)
{
    if (m_server)
        return m_server->execute(statement, values);
    if (m_connection == nullptr || statement.trimmed().isEmpty())
        return false;
    if (m_transactionBegun && !inTransaction()) {
        // SQLite rolled back a transaction of ours on its own.
        return false;
    }
    sqlite3_stmt *prepared = cachedStatement(statement);
    if (prepared == nullptr)
        return false;
    if (!bindTextValues(prepared, values))
        return false;
    int rc = sqlite3_step(prepared);
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(prepared);
    noteResult(rc);
    const bool ok = rc == SQLITE_DONE;
    sqlite3_reset(prepared);
    sqlite3_clear_bindings(prepared);
    return ok;
}

qint64 Database::lastChanges() const
{
    if (m_server)
        return m_server->lastChanges();
    return m_connection ? sqlite3_changes64(m_connection) : 0;
}

bool Database::beginTransaction()
{
    if (m_server)
        return m_server->begin(false);
    if (inTransaction())
        return false;
    m_transactionBegun = false;
    m_wasBusy = false;
    m_transactionBegun = execute(u"BEGIN TRANSACTION "_s);
    return m_transactionBegun;
}

bool Database::beginWriteTransaction()
{
    if (m_server)
        return m_server->begin(true);
    if (inTransaction())
        return false;
    m_transactionBegun = false;
    m_wasBusy = false;
    m_transactionBegun = execute(u"BEGIN IMMEDIATE TRANSACTION "_s);
    return m_transactionBegun;
}

bool Database::commitTransaction()
{
    if (m_server)
        return m_server->commit();
    // A failed commit normally keeps the transaction open for the caller to
    // roll back; one that SQLite rolled back already is over either way.
    const bool committed = execute(u"COMMIT TRANSACTION "_s);
    if (committed || !inTransaction())
        m_transactionBegun = false;
    return committed;
}

bool Database::rollbackTransaction()
{
    if (m_server)
        return m_server->rollback();
    m_transactionBegun = false;
    if (!inTransaction())
        return true;
    return execute(u"ROLLBACK TRANSACTION "_s);
}

bool Database::inTransaction() const
{
    if (m_server)
        return m_server->inTransaction();
    return m_connection != nullptr && sqlite3_get_autocommit(m_connection) == 0;
}

std::optional<qint64> Database::queryInteger(const QString &statement, const QStringList &values)
{
    if (m_server)
        return m_server->queryInteger(statement, values);
    if (m_connection == nullptr)
        return std::nullopt;
    sqlite3_stmt *prepared = cachedStatement(statement);
    if (prepared == nullptr || !bindTextValues(prepared, values))
        return std::nullopt;
    std::optional<qint64> result;
    const int rc = sqlite3_step(prepared);
    noteResult(rc);
    if (rc == SQLITE_ROW)
        result = sqlite3_column_int64(prepared, 0);
    sqlite3_reset(prepared);
    sqlite3_clear_bindings(prepared);
    return result;
}

QStringList Database::integrityProblems()
{
    // The server keeps its own pages whole; there is no file to check.
    if (m_server)
        return {};
    if (m_connection == nullptr)
        return {u"database not open"_s};
    sqlite3_stmt *check = nullptr;
    int rc = sqlite3_prepare_v2(m_connection, "PRAGMA integrity_check", -1, &check, nullptr);
    QStringList problems;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
            const QString line =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)));
            if (line != u"ok"_s)
                problems << line;
        }
    }
    noteResult(rc);
    if (rc != SQLITE_DONE)
        problems << QString::fromUtf8(sqlite3_errmsg(m_connection));
    sqlite3_finalize(check);
    return problems;
}

qint64 Database::schemaVersion()
{
    if (m_server)
        return m_server->schemaVersion();
    return queryInteger(u"PRAGMA schema_version"_s).value_or(-1);
}

qint64 Database::changeStamp()
{
    if (m_server)
        return m_server->changeStamp();
    if (m_connection == nullptr)
        return -1;
    // data_version moves with every commit of another connection; our own
    // row changes are counted by SQLite.
    const std::array<qint64, 2> seen{queryInteger(u"PRAGMA data_version"_s).value_or(0),
                                     sqlite3_total_changes64(m_connection)};
    if (m_stamp == 0 || seen != m_stampSeen) {
        m_stamp = nextChangeStamp();
        m_stampSeen = seen;
    }
    return m_stamp;
}

qint64 Database::tableStamp(const QString &table)
{
    if (m_server)
        return m_server->tableStamp(table);
    if (m_connection == nullptr)
        return -1;
    const std::array<qint64, 2> seen{queryInteger(u"PRAGMA data_version"_s).value_or(0),
                                     schemaVersion()};
    if (m_tablesEpoch == 0 || seen != m_tablesSeen) {
        m_tablesEpoch = nextChangeStamp();
        m_tablesSeen = seen;
        m_tableStamps.clear();
    }
    return std::max(m_tablesEpoch, m_tableStamps.value(toGbk(table)));
}

void Database::rowWritten(void *database, int, const char *, const char *table, long long)
{
    // Called for every row an import writes: look up without a copy first.
    auto &stamps = static_cast<Database *>(database)->m_tableStamps;
    const QByteArray name = QByteArray::fromRawData(table, qsizetype(std::strlen(table)));
    const auto found = stamps.find(name);
    if (found != stamps.end())
        *found = nextChangeStamp();
    else
        stamps.insert(QByteArray(table), nextChangeStamp());
}

void Database::rolledBack(void *database)
{
    // Rows written inside the transaction may have been read into a cache.
    static_cast<Database *>(database)->m_tablesEpoch = 0;
}

std::optional<QStringList> Database::tableNames()
{
    if (m_server)
        return m_server->tableNames();
    RecordSet names(*this);
    if (!names.query(u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"_s))
        return std::nullopt;
    QStringList tables;
    while (names.step())
        tables << names.readColumn(0);
    return tables;
}

bool Database::tableExists(const QString &name)
{
    if (m_server)
        return m_server->tableExists(name);
    return queryInteger(
               u"SELECT count(*) FROM sqlite_master WHERE name LIKE ? AND type IN ('table','view')"_s,
               {name})
               .value_or(0)
        > 0;
}

bool Database::createTable(const QString &name, const FieldDefinitions &fields)
{
    if (m_server)
        return m_server->createTable(name, fields);
    QStringList columns;
    for (const FieldDefinition &field : fields) {
        QString type;
        if (field.type == kTextFieldType)
            type = field.size > 0 ? u"TEXT(%1)"_s.arg(field.size) : u"TEXT"_s;
        columns << field.name + u' ' + type;
    }
    return execute(u"CREATE TABLE %1 (%2)"_s.arg(name, columns.join(u", "_s)));
}

qint64 Database::lastChangeCount() const
{
    if (m_server)
        return m_server->lastChanges();
    return m_connection ? sqlite3_changes64(m_connection) : 0;
}

bool Database::deleteAllRows(const QString &table)
{
    if (m_server)
        return m_server->execute(u"DELETE FROM "_s + table, {});
    // SQLite empties a table without a condition in one step, and tells the
    // row hook nothing of it.
    if (!execute(u"DELETE FROM "_s + table))
        return false;
    m_tableStamps.insert(toGbk(table), nextChangeStamp());
    return true;
}

bool Database::createTemporaryTable(const QString &name, const QString &columns)
{
    if (m_server) {
        return m_server->execute(u"create table "_s + temporaryTable(name) + u'(' + columns
                                     + u", rowid bigint generated always as identity)"_s,
                                 {});
    }
    return execute(u"create table "_s + temporaryTable(name) + u'(' + columns + u')');
}

QString Database::temporaryTable(const QString &name) const
{
    return m_server ? m_server->temporaryTable(name) : u"temp."_s + name;
}

QString Database::likeCondition(const QString &column) const
{
    // The file's "like" is this program's own GBK-aware function; the
    // server's ILIKE under the "C" collation folds ASCII letters only, and
    // ESCAPE '' turns off its backslash escape, which ours does not have.
    if (m_server)
        return column + u" collate \"C\" ilike ? escape ''"_s;
    return column + u" like ?"_s;
}

} // namespace songtao
