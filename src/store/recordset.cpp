/*
 * Wraps one query result that comes either from a SQLite prepared statement on the file's
 * connection or from a server result, behind the same stepping and column-reading calls. `query()`
 * closes any previous result, then takes the server or SQLite path by `m_database.isServer()`.
 * Text crosses the boundary as GBK bytes, converted with `toGbk` and `fromGbk`. Callers move
 * forward with `step()` and read columns by index or by a name matched with ASCII letters folded;
 * `countAndRewind()` counts the rows and puts the set back before the first row. On the SQLite
 * path each access first checks that the statement still belongs to the database's current
 * connection.
 */
#include "store/recordset.h"

#include "common/gbk.h"
#include "store/database.h"
#include "store/server/serverconnection.h"

#include <sqlite3.h>

namespace songtao {
namespace {

// Only ASCII letters fold; every other character compares exactly.
QString foldAsciiLetters(QString name)
{
    // E.g. "Rowid" becomes "ROWID", while 姓名 passes through unchanged.
    for (QChar &c : name) {
        if (c >= u'a' && c <= u'z')
            c = QChar(static_cast<char16_t>(c.unicode() - u'a' + u'A'));
    }
    return name;
}

} // namespace

RecordSet::RecordSet(Database &database) : m_database(database)
{ }

RecordSet::~RecordSet()
{
    close();
}

bool RecordSet::queryServer(const QString &statement, const QStringList &values)
{
    ServerConnection *server = m_database.server();
    if (statement.trimmed().isEmpty())
        return false;
    auto rows = std::make_unique<ServerResult>(server->query(statement, values));
    if (!rows->succeeded())
        return false;
    // `m_serverColumns` maps a visible index to the server's column: server columns (rowid, 姓名,
    // 班别) give [1, 2], so index 0 reads column 1. The test on "rowid" is exact, not folded.
    for (int i = 0; i < rows->columnCount(); ++i) {
        const QString name = fromGbk(rows->columnName(i));
        // A table's own order column never shows, as the file's rowid
        // never shows in "select *".
        if (name == u"rowid")
            continue;
        m_serverColumns << i;
        m_columnNames << name;
        m_foldedNames << foldAsciiLetters(name);
    }
    m_serverRows = std::move(rows);
    // -1 places the set before its first row, so the first `step()` moves to row 0.
    m_serverRow = -1;
    m_atEnd = false;
    return true;
}

int RecordSet::serverColumn(int index) const
{
    if (!m_onRow || index < 0 || index >= m_serverColumns.size())
        return -1;
    return m_serverColumns[index];
}

bool RecordSet::query(const QString &statement, const QStringList &values)
{
    // Closing first means a failed query leaves an empty, finished set rather than the previous
    // result.
    close();
    if (m_database.isServer())
        return queryServer(statement, values);
    sqlite3 *connection = m_database.connection();
    if (connection == nullptr || statement.trimmed().isEmpty())
        return false;
    const QByteArray sql = toGbk(statement);
    sqlite3_stmt *prepared = nullptr;
    const char *tail = nullptr;
    const int rc =
        sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), &prepared, &tail);
    m_database.noteResult(rc);
    // Only one statement is accepted, since text after the first would never run;
    // `sqlite3_finalize` on a null statement does nothing.
    if (rc != SQLITE_OK || prepared == nullptr || hasSecondStatement(tail)
        || !bindTextValues(prepared, values)) {
        sqlite3_finalize(prepared);
        return false;
    }
    m_statement = prepared;
    const int columns = sqlite3_column_count(prepared);
    for (int i = 0; i < columns; ++i) {
        // Names are kept twice, as read and ASCII-folded, at matching indexes for `columnIndex`.
        m_columnNames << fromGbk(sqlite3_column_name(prepared, i));
        m_foldedNames << foldAsciiLetters(m_columnNames.constLast());
    }
    m_atEnd = false;
    return true;
}

bool RecordSet::usable() const
{
    // After the database was closed (or reopened) the held statement belongs
    // to a connection that is gone.
    return m_statement != nullptr && m_database.connection() != nullptr
        && sqlite3_db_handle(m_statement) == m_database.connection();
}

bool RecordSet::countAndRewind()
{
    m_count = 0;
    m_onRow = false;
    if (m_serverRows) {
        m_count = m_serverRows->rowCount();
        m_serverRow = -1;
        m_atEnd = m_count == 0;
        return true;
    }
    if (!usable()) {
        m_atEnd = true;
        return false;
    }
    // The statement is run to its end only to count, then reset so the next `step()` starts again
    // at the first row; the query thus runs twice.
    sqlite3_reset(m_statement);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(m_statement)) == SQLITE_ROW)
        ++m_count;
    m_database.noteResult(rc);
    sqlite3_reset(m_statement);
    m_atEnd = m_count == 0;
    // An error part-way leaves a partial count and returns false.
    return rc == SQLITE_DONE;
}

bool RecordSet::step()
{
    if (m_serverRows) {
        // Once past the last row it stays at the end, because `m_atEnd` blocks a further
        // increment.
        m_onRow = !m_atEnd && ++m_serverRow < m_serverRows->rowCount();
        m_atEnd = !m_onRow;
        return m_onRow;
    }
    // SQLite would silently rerun a finished statement from the top.
    if (m_atEnd || !usable()) {
        // Reaching the end is not a failure; only an unusable statement marks the set failed here.
        m_failed = m_failed || !usable();
        m_onRow = false;
        m_atEnd = true;
        return false;
    }
    const int rc = sqlite3_step(m_statement);
    m_database.noteResult(rc);
    m_onRow = rc == SQLITE_ROW;
    // Any result other than a row or the normal end counts as a failure.
    m_failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
    m_atEnd = !m_onRow;
    return m_onRow;
}

QByteArray RecordSet::readBytes(int index) const
{
    return viewBytes(index).toByteArray();
}

QByteArrayView RecordSet::viewBytes(int index) const
{
    if (m_serverRows)
        return m_serverRows->value(m_serverRow, serverColumn(index));
    if (!m_onRow || index < 0 || index >= m_columnNames.size() || !usable())
        return {};
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, index));
    if (text == nullptr)
        return {};
    // The view points into SQLite's own buffer and is valid only until the next step, reset or
    // finalize; `readBytes` copies it. Numeric values come back as their text form.
    return QByteArrayView(text, sqlite3_column_bytes(m_statement, index));
}

bool RecordSet::isNull(int index) const
{
    if (m_serverRows)
        return m_serverRows->isNull(m_serverRow, serverColumn(index));
    // No current row or an index out of range reads as NULL.
    if (!m_onRow || index < 0 || index >= m_columnNames.size() || !usable())
        return true;
    return sqlite3_column_type(m_statement, index) == SQLITE_NULL;
}

int RecordSet::columnIndex(const QString &name) const
{
    // -1 when no column matches; with duplicate names the first one wins.
    return int(m_foldedNames.indexOf(foldAsciiLetters(name)));
}

QString RecordSet::readColumn(const QString &name) const
{
    return readColumn(columnIndex(name));
}

QString RecordSet::readColumn(int index) const
{
    if (m_serverRows)
        return fromGbk(viewBytes(index));
    if (!m_onRow || index < 0 || index >= m_columnNames.size() || !usable())
        return {};
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, index));
    if (text == nullptr)
        return {};
    return fromGbk(QByteArrayView(text, sqlite3_column_bytes(m_statement, index)));
}

void RecordSet::close()
{
    // Leaves the set at its end with no columns, so `step()` returns false until the next
    // `query()`.
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    m_serverRows.reset();
    m_serverRow = -1;
    m_serverColumns.clear();
    m_columnNames.clear();
    m_foldedNames.clear();
    m_count = 0;
    m_atEnd = true;
    m_onRow = false;
    m_failed = false;
}

} // namespace songtao
