#include "store/server/serverconnection.h"

#include "common/gbk.h"
#include "store/database.h"
#include "store/server/placeholders.h"

#include <QRegularExpression>
#include <QUrl>

#include <libpq-fe.h>

#include <algorithm>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// The one writer's lock of a library on the server, as the file's RESERVED
// lock is for a file: held from a write transaction's start to its end.
constexpr const char *kTakeWriteLock = "select pg_advisory_xact_lock(7553100217)";

// PostgreSQL's text type: every value is bound as text, as on the file.
constexpr unsigned kTextType = 25;

// The table a statement writes: "" for a change of the schema (a table
// made or dropped), nothing for a statement that writes no table.
std::optional<QString> writtenTable(const QString &statement)
{
    static const QRegularExpression rowWrite(
        uR"(^\s*(?:insert\s+into|update|delete\s+from)\s+("[^"]+"|[^\s(]+))"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression schemaWrite(uR"(^\s*(?:create|drop|alter|truncate)\b)"_s,
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch row = rowWrite.match(statement);
    if (row.hasMatch()) {
        QString table = row.captured(1);
        if (table.startsWith(u'"'))
            table = table.mid(1, table.size() - 2);
        return table;
    }
    if (schemaWrite.match(statement).hasMatch())
        return QString();
    return std::nullopt;
}

bool isTemporary(const QString &statement)
{
    static const QRegularExpression temporary(
        uR"(^\s*(?:insert\s+into|update|delete\s+from|create\s+table|drop\s+table(?:\s+if\s+exists)?)\s+pg_temp\.)"_s,
        QRegularExpression::CaseInsensitiveOption);
    return temporary.match(statement).hasMatch();
}

// libpq's own text on one line: it breaks its hints onto tab-indented
// lines, which a message box shows as a ragged gap.
QString libpqMessage(const pg_conn *connection)
{
    const QStringList lines = QString::fromUtf8(PQerrorMessage(connection)).split(u'\n');
    QStringList kept;
    for (const QString &line : lines)
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty())
            kept << trimmed;
    return kept.join(u' ');
}

// What stopped a connection, in the librarian's words: the cause named
// where libpq tells it apart, then its own text (which never holds a
// password).
QString connectionFailure(pg_conn *connection)
{
    const QString detail = libpqMessage(connection);
    QString cause;
    if (connection != nullptr && PQconnectionNeedsPassword(connection))
        cause = u"服务器要求密码，请在 ~/.pgpass、PGPASSFILE 或连接服务文件中为此账户登记密码"_s;
    else if (detail.contains(u"password authentication failed"_s))
        cause = u"密码错误"_s;
    else if (detail.contains(u"role \""_s) && detail.contains(u"does not exist"_s))
        cause = u"服务器上没有这个账户"_s;
    else if (detail.contains(u"database \""_s) && detail.contains(u"does not exist"_s))
        cause = u"服务器上没有这个数据库"_s;
    else if (detail.contains(u"no pg_hba.conf entry"_s))
        cause = u"服务器不允许此电脑或此账户连接"_s;
    QString message = u"无法连接图书馆服务器："_s;
    if (!cause.isEmpty())
        message += cause + u"（"_s + detail + u"）"_s;
    else
        message += detail;
    return message;
}

} // namespace

ServerConnection::ServerConnection(pg_conn *connection, QString url)
    : m_connection(connection), m_url(std::move(url))
{
    m_stamp = nextChangeStamp();
    m_tablesEpoch = m_stamp;
}

ServerConnection::~ServerConnection()
{
    PQfinish(m_connection);
}

std::unique_ptr<ServerConnection> ServerConnection::open(const QString &url, QString *error)
{
    const QByteArray address = url.toUtf8();
    const QByteArray timeout = QByteArray::number(kConnectTimeoutSeconds);
    // Later keywords override what the address says: the store speaks
    // GB18030 whatever the address asks for.
    const char *keywords[] = {"dbname", "connect_timeout", "client_encoding", "application_name",
                              nullptr};
    const char *values[] = {address.constData(), timeout.constData(), "GB18030", "songtao-library",
                            nullptr};
    pg_conn *connection = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(connection) != CONNECTION_OK) {
        if (error != nullptr)
            *error = connectionFailure(connection);
        PQfinish(connection);
        return nullptr;
    }
    std::unique_ptr<ServerConnection> opened(new ServerConnection(connection, url));
    if (!opened->prepareSession()) {
        if (error != nullptr)
            *error = u"无法连接图书馆服务器："_s + opened->m_lastError;
        return nullptr;
    }
    return opened;
}

QString ServerConnection::shownAddress(const QString &url)
{
    QString shown = url;
    static const QRegularExpression uri(u"^postgres(?:ql)?://"_s);
    if (!uri.match(shown).hasMatch()) {
        // key=value form: password='…' or password=…
        static const QRegularExpression keyword(uR"(password\s*=\s*('(?:[^'\\]|\\.)*'|\S*))"_s,
                                                QRegularExpression::CaseInsensitiveOption);
        return shown.replace(keyword, u"password=***"_s);
    }
    // URI form: scheme://user:password@host, and ?password=… among the options
    static const QRegularExpression userInfo(uR"(^(postgres(?:ql)?://[^:/@?]*):[^@/?]*@)"_s);
    shown.replace(userInfo, u"\\1:***@"_s);
    static const QRegularExpression option(uR"(([?&]password=)[^&]*)"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    shown.replace(option, u"\\1***"_s);
    return shown;
}

QString ServerConnection::addressRefusal(const QString &url)
{
    if (url.trimmed().isEmpty())
        return u"请填写图书馆服务器的地址"_s;
    // As open() reads it: without "=" or a scheme, the whole text is a
    // database name on the local server.
    static const QRegularExpression uri(u"^postgres(?:ql)?://"_s);
    if (!url.contains(u'=') && !uri.match(url).hasMatch())
        return {};
    char *failure = nullptr;
    PQconninfoOption *options = PQconninfoParse(url.toUtf8().constData(), &failure);
    if (options == nullptr) {
        QString detail = failure != nullptr ? QString::fromUtf8(failure).trimmed() : QString();
        PQfreemem(failure);
        return u"服务器地址的写法不对"_s + (detail.isEmpty() ? QString() : u"："_s + detail);
    }
    bool hasPassword = false;
    for (const PQconninfoOption *option = options; option->keyword != nullptr; ++option) {
        if (qstrcmp(option->keyword, "password") == 0 && option->val != nullptr)
            hasPassword = true;
    }
    PQconninfoFree(options);
    if (hasPassword)
        return u"地址中不能写密码：密码请登记在本机的 ~/.pgpass、PGPASSFILE 或连接服务文件中"_s;
    return {};
}

bool ServerConnection::prepareSession()
{
    // The server's notices ("already exists, skipping") are not for the
    // librarian's terminal.
    const QByteArray lockTimeout = "SET lock_timeout = " + QByteArray::number(kLockTimeoutMs);
    return runCommand(lockTimeout.constData()) && runCommand("SET client_min_messages = warning")
        && runCommand(QByteArray(QByteArray("LISTEN ") + kChangeChannel).constData());
}

bool ServerConnection::reconnectIfLost()
{
    if (PQstatus(m_connection) == CONNECTION_OK)
        return true;
    PQreset(m_connection);
    if (PQstatus(m_connection) != CONNECTION_OK) {
        m_lastError = connectionFailure(m_connection);
        m_lost = true;
        return false;
    }
    m_lost = false;
    m_inTransaction = false;
    // Whatever other desks did meanwhile was never announced to us.
    changedOutside();
    m_changedElsewhere = true;
    return prepareSession();
}

ServerResult ServerConnection::run(const QByteArray &statement, const QStringList &values)
{
    std::vector<QByteArray> bytes;
    bytes.reserve(size_t(values.size()));
    std::vector<const char *> pointers;
    std::vector<unsigned> types(size_t(values.size()), kTextType);
    for (const QString &value : values) {
        bytes.push_back(toGbk(value));
        // A text parameter ends at its first NUL: the value would be cut
        // short without a word, so it is refused instead.
        if (bytes.back().contains('\0')) {
            m_lastError = u"值中含有空字符"_s;
            return ServerResult();
        }
        pointers.push_back(bytes.back().constData());
    }
    ServerResult result(PQexecParams(m_connection, statement.constData(), int(values.size()),
                                     types.data(), pointers.data(), nullptr, nullptr, 0));
    if (!result.succeeded())
        noteFailure(result);
    return result;
}

bool ServerConnection::runCommand(const char *statement)
{
    return run(QByteArray(statement), {}).succeeded();
}

void ServerConnection::noteFailure(const ServerResult &result)
{
    const QByteArray code = result.errorCode();
    // Another desk held the lock past the timeout, or the server chose us
    // to give way: the same as a file kept locked by another program.
    if (code == "55P03" || code == "40P01" || code == "40001")
        m_wasBusy = true;
    if (PQstatus(m_connection) != CONNECTION_OK) {
        m_lost = true;
        m_lastError = libpqMessage(m_connection);
    } else {
        m_lastError = fromGbk(result.errorMessage());
    }
    if (m_inTransaction)
        m_transactionFailed = true;
}

ServerResult ServerConnection::query(const QString &statement, const QStringList &values)
{
    if (!m_inTransaction && !reconnectIfLost())
        return ServerResult();
    if (m_inTransaction && m_transactionFailed)
        return ServerResult();
    auto numbered = m_statements.find(statement);
    if (numbered == m_statements.end()) {
        NumberedStatement made;
        made.text = numberedPlaceholders(toGbk(statement), &made.parameters);
        numbered = m_statements.insert(statement, made);
    }
    if (numbered->parameters != values.size()) {
        m_lastError = u"参数个数不符"_s;
        return ServerResult();
    }
    return run(numbered->text, values);
}

bool ServerConnection::execute(const QString &statement, const QStringList &values)
{
    if (m_connection == nullptr || statement.trimmed().isEmpty())
        return false;
    const std::optional<QString> written = writtenTable(statement);
    const bool shared = written && !isTemporary(statement);
    if (shared && !m_inTransaction) {
        // A write on its own is a transaction of its own under the lock,
        // as every write to the file takes the file's lock.
        if (!begin(true))
            return false;
        if (!execute(statement, values)) {
            rollback();
            return false;
        }
        return commit();
    }
    if (m_inTransaction && m_transactionFailed)
        return false;
    if (shared && !m_holdsWriteLock && !takeWriteLock())
        return false;
    const ServerResult result = query(statement, values);
    if (!result.succeeded())
        return false;
    m_lastChanges = result.changedRows();
    if (written)
        noteWritten(*written);
    return true;
}

std::optional<qint64> ServerConnection::queryInteger(const QString &statement,
                                                     const QStringList &values)
{
    const ServerResult result = query(statement, values);
    if (!result.succeeded() || result.rowCount() == 0 || result.columnCount() == 0)
        return std::nullopt;
    // As on the file, a NULL (the max of no rows) reads as 0.
    return result.value(0, 0).toByteArray().toLongLong();
}

bool ServerConnection::takeWriteLock()
{
    if (!runCommand(kTakeWriteLock))
        return false;
    m_holdsWriteLock = true;
    return true;
}

bool ServerConnection::begin(bool write)
{
    if (m_inTransaction)
        return false;
    m_wasBusy = false;
    if (!reconnectIfLost())
        return false;
    // A reading transaction sees one moment of the library throughout, as
    // a read transaction on the file does.
    if (!runCommand(write ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ"))
        return false;
    m_inTransaction = true;
    m_transactionFailed = false;
    m_holdsWriteLock = false;
    if (write && !takeWriteLock()) {
        const bool busy = m_wasBusy;
        rollback();
        m_wasBusy = busy;
        return false;
    }
    return true;
}

bool ServerConnection::commit()
{
    if (!m_inTransaction)
        return false;
    const ServerResult result = run("COMMIT", {});
    // After a failed statement the server answers COMMIT with ROLLBACK.
    const bool committed =
        result.succeeded() && result.commandTag() == "COMMIT" && !m_transactionFailed;
    m_inTransaction = false;
    m_holdsWriteLock = false;
    if (!committed)
        changedOutside();
    return committed;
}

bool ServerConnection::rollback()
{
    if (!m_inTransaction)
        return true;
    const bool rolledBack = runCommand("ROLLBACK");
    m_inTransaction = false;
    m_holdsWriteLock = false;
    // Rows written inside may have been read into a cache.
    changedOutside();
    // A broken connection took the transaction with it.
    return rolledBack || PQstatus(m_connection) != CONNECTION_OK;
}

void ServerConnection::noteWritten(const QString &table)
{
    // As on the file: a table made or dropped moves every table's stamp
    // and the schema's, but not the stamp of the rows.
    if (table.isEmpty()) {
        ++m_schemaVersion;
        m_tablesEpoch = nextChangeStamp();
    } else {
        m_stamp = nextChangeStamp();
        m_tableStamps.insert(table, m_stamp);
    }
}

void ServerConnection::changedOutside()
{
    m_stamp = nextChangeStamp();
    m_tablesEpoch = m_stamp;
}

bool ServerConnection::connected() const
{
    return PQstatus(m_connection) == CONNECTION_OK;
}

int ServerConnection::socket() const
{
    return PQsocket(m_connection);
}

bool ServerConnection::takeAnnouncements(bool waitForServer)
{
    if (m_connection == nullptr)
        return false;
    if (waitForServer && !m_inTransaction && PQstatus(m_connection) == CONNECTION_OK) {
        // One empty round trip: the server sends every announcement of a
        // change committed before it ahead of the answer, so a desk asking
        // right after another desk's commit already knows of it.
        PQclear(PQexec(m_connection, ""));
    } else if (PQconsumeInput(m_connection) == 0) {
        return false;
    }
    const int ownProcess = PQbackendPID(m_connection);
    bool changed = false;
    while (PGnotify *notice = PQnotifies(m_connection)) {
        // Our own writes moved their stamps when they ran.
        if (notice->be_pid != ownProcess) {
            changed = true;
            m_changedElsewhere = true;
            m_stamp = nextChangeStamp();
            m_tableStamps.insert(fromGbk(notice->extra), m_stamp);
        }
        PQfreemem(notice);
    }
    return changed;
}

bool ServerConnection::takeChangesElsewhere()
{
    takeAnnouncements(false);
    return std::exchange(m_changedElsewhere, false);
}

qint64 ServerConnection::changeStamp()
{
    takeAnnouncements(true);
    return m_stamp;
}

qint64 ServerConnection::tableStamp(const QString &table)
{
    takeAnnouncements(true);
    return std::max(m_tablesEpoch, m_tableStamps.value(table));
}

qint64 ServerConnection::schemaVersion()
{
    return m_schemaVersion;
}

bool ServerConnection::beginCopyIn(const QString &statement, const QString &table)
{
    if (!m_inTransaction || m_transactionFailed || !m_copiedTable.isEmpty())
        return false;
    if (!m_holdsWriteLock && !takeWriteLock())
        return false;
    const ServerResult result(PQexec(m_connection, toGbk(statement).constData()));
    if (result.awaitsCopyData()) {
        m_copiedTable = table;
        return true;
    }
    noteFailure(result);
    return false;
}

bool ServerConnection::putCopyData(QByteArrayView data)
{
    if (m_copiedTable.isEmpty())
        return false;
    if (PQputCopyData(m_connection, data.data(), int(data.size())) == 1)
        return true;
    m_lastError = libpqMessage(m_connection);
    return false;
}

bool ServerConnection::endCopyIn()
{
    if (m_copiedTable.isEmpty())
        return false;
    const QString table = std::exchange(m_copiedTable, QString());
    bool ended = PQputCopyEnd(m_connection, nullptr) == 1;
    bool succeeded = ended;
    // The server answers once for the whole copy; a refused row (a broken
    // rule, bytes it cannot read) fails all of it.
    while (PGresult *raw = PQgetResult(m_connection)) {
        const ServerResult result(raw);
        if (!result.succeeded()) {
            noteFailure(result);
            succeeded = false;
        }
    }
    if (!ended) {
        m_lastError = libpqMessage(m_connection);
        if (m_inTransaction)
            m_transactionFailed = true;
    }
    if (succeeded)
        noteWritten(table);
    return succeeded;
}

std::optional<QStringList> ServerConnection::tableNames()
{
    // Creation order, as the file lists its tables.
    const ServerResult result =
        query(u"select c.relname from pg_catalog.pg_class c where c.relnamespace = "
              "current_schema()::regnamespace and c.relkind in ('r', 'p') order by c.oid"_s,
              {});
    if (!result.succeeded())
        return std::nullopt;
    QStringList names;
    for (int row = 0; row < result.rowCount(); ++row)
        names << fromGbk(result.value(row, 0));
    return names;
}

bool ServerConnection::tableExists(const QString &name)
{
    return queryInteger(u"select count(*) from pg_catalog.pg_class c where c.relnamespace = "
                        "current_schema()::regnamespace and c.relkind in ('r', 'p', 'v') "
                        "and c.relname collate \"C\" ilike ? escape ''"_s,
                        {name})
               .value_or(0)
        > 0;
}

bool ServerConnection::createTable(const QString &name, const FieldDefinitions &fields)
{
    QStringList columns;
    for (const FieldDefinition &field : fields)
        columns << field.name + u" text"_s;
    // The server keeps no order of its own: "order by rowid" reads rows in
    // the order they were written, as the file's rowid does.
    columns << u"rowid bigint generated always as identity"_s;
    return execute(u"CREATE TABLE %1 (%2)"_s.arg(name, columns.join(u", "_s)), {});
}

QString ServerConnection::temporaryTable(const QString &name) const
{
    return u"pg_temp."_s + name;
}

} // namespace songtao
