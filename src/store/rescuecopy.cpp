#include "store/rescuecopy.h"

#include "common/atomicfile.h"
#include "common/gbk.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/tablecheck.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

bool vacuumInto(sqlite3 *source, const QString &path)
{
    sqlite3_stmt *vacuum = nullptr;
    // The file name is the platform's own (UTF-8), not a GBK value.
    const QByteArray name = QFile::encodeName(path);
    bool done = sqlite3_prepare_v2(source, "VACUUM INTO ?", -1, &vacuum, nullptr) == SQLITE_OK
        && sqlite3_bind_text(vacuum, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT)
            == SQLITE_OK
        && sqlite3_step(vacuum) == SQLITE_DONE;
    sqlite3_finalize(vacuum);
    return done;
}

// The creation statement the damaged file holds for `table`; empty when it
// cannot be read.
QByteArray creationStatement(sqlite3 *source, const QString &table)
{
    sqlite3_stmt *query = nullptr;
    QByteArray statement;
    if (source == nullptr)
        return statement;
    const QByteArray name = toGbk(table);
    if (sqlite3_prepare_v2(source,
                           "select sql from sqlite_master where type = 'table' and name = ?", -1,
                           &query, nullptr)
            == SQLITE_OK
        && sqlite3_bind_text(query, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT)
            == SQLITE_OK
        && sqlite3_step(query) == SQLITE_ROW)
        statement = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(query, 0)));
    sqlite3_finalize(query);
    return statement;
}

class RowCopy
{
public:
    RowCopy(sqlite3 *source, sqlite3 *target, const QByteArray &table)
        : m_source(source), m_target(target), m_table(table)
    { }
    ~RowCopy() { sqlite3_finalize(m_insert); }
    RowCopy(const RowCopy &) = delete;
    RowCopy &operator=(const RowCopy &) = delete;

    // Copies rows in rowid order (or its reverse) until the end or the first
    // row that cannot be read; true when the end was reached.
    bool copy(bool backwards)
    {
        if (m_source == nullptr)
            return false;
        const QByteArray select =
            "select rowid, * from \"" + m_table + "\" order by rowid" + (backwards ? " desc" : "");
        sqlite3_stmt *rows = nullptr;
        if (sqlite3_prepare_v2(m_source, select.constData(), -1, &rows, nullptr) != SQLITE_OK) {
            sqlite3_finalize(rows);
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
            const sqlite3_int64 rowid = sqlite3_column_int64(rows, 0);
            if (m_copied.contains(rowid))
                break; // met the rows copied from the other end
            if (!insert(rows))
                break;
            m_copied.insert(rowid);
        }
        sqlite3_finalize(rows);
        return rc == SQLITE_DONE;
    }

    qint64 copied() const { return m_copied.size(); }

private:
    bool insert(sqlite3_stmt *row)
    {
        const int columns = sqlite3_column_count(row);
        // Read every value whole before writing: a damaged overflow page
        // fails here, not halfway through the new row.
        for (int i = 1; i < columns; ++i)
            sqlite3_column_bytes(row, i);
        if (sqlite3_errcode(m_source) != SQLITE_ROW && sqlite3_errcode(m_source) != SQLITE_OK)
            return false;
        if (m_insert == nullptr) {
            QByteArray insert = "insert into \"" + m_table + "\" (rowid";
            for (int i = 1; i < columns; ++i)
                insert += ", \"" + QByteArray(sqlite3_column_name(row, i)) + '"';
            insert += ") values (?" + QByteArray(", ?").repeated(columns - 1) + ')';
            if (sqlite3_prepare_v2(m_target, insert.constData(), -1, &m_insert, nullptr)
                != SQLITE_OK)
                return false;
        }
        bool ok = true;
        for (int i = 0; ok && i < columns; ++i)
            ok = sqlite3_bind_value(m_insert, i + 1, sqlite3_column_value(row, i)) == SQLITE_OK;
        ok = ok && sqlite3_step(m_insert) == SQLITE_DONE;
        sqlite3_reset(m_insert);
        return ok;
    }

    sqlite3 *m_source;
    sqlite3 *m_target;
    QByteArray m_table;
    sqlite3_stmt *m_insert = nullptr;
    QSet<sqlite3_int64> m_copied;
};

bool execute(sqlite3 *connection, const QByteArray &statement)
{
    return sqlite3_exec(connection, statement.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The four tables, row by row, as far as each can be read.
QList<RescuedTable> copyRows(sqlite3 *source, const QString &path)
{
    sqlite3 *target = nullptr;
    const QByteArray name = QFile::encodeName(path);
    QList<RescuedTable> tables;
    if (sqlite3_open_v2(name.constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr)
            != SQLITE_OK
        || !execute(target, "BEGIN")) {
        sqlite3_close_v2(target);
        return {};
    }
    for (const TableLayout &table : libraryTables()) {
        QByteArray create = creationStatement(source, table.name);
        if (create.isEmpty() || !execute(target, create)) {
            QStringList columns;
            const QStringList names = table.columnNames.split(u',');
            const QStringList sizes = table.columnSizes.split(u',');
            for (qsizetype i = 0; i < names.size(); ++i)
                columns << names[i] + u" TEXT("_s + sizes.value(i) + u')';
            create =
                toGbk(QString(u"CREATE TABLE %1 (%2)"_s.arg(table.name, columns.join(u", "_s))));
            if (!execute(target, create))
                continue;
        }
        RowCopy rows(source, target, toGbk(table.name));
        const bool whole = rows.copy(false) || rows.copy(true);
        tables.append({table.name, rows.copied(), whole});
    }
    const bool committed = execute(target, "COMMIT");
    sqlite3_close_v2(target);
    return committed ? tables : QList<RescuedTable>();
}

} // namespace

RescueReport rescueLibrary(const QString &damaged, const QString &target)
{
    RescueReport report;
    if (QFileInfo::exists(target))
        return report;
    const QFileInfo final(target);
    const QString temporary = final.absolutePath() + u"/."_s + final.fileName() + u'.'
        + QString::number(QRandomGenerator::global()->generate(), 16) + u".tmp"_s;
    Database source;
    const bool readable = QFileInfo(damaged).isFile() && source.openUnchecked(damaged, true);
    // A file missing one of the four tables would come out of SQLite's
    // rebuild missing it too, and so be refused again at the next opening;
    // row by row, the missing table is made as a new library declares it.
    bool allTables = readable;
    for (const TableLayout &table : libraryTables())
        allTables = allTables && source.tableExists(table.name);
    if (allTables && vacuumInto(source.connection(), temporary)) {
        report.byVacuum = true;
    } else {
        QFile::remove(temporary);
        report.tables = copyRows(readable ? source.connection() : nullptr, temporary);
    }
    source.close();

    Database check;
    const bool sound = check.openReadOnly(temporary) && check.integrityProblems().isEmpty();
    if (sound && report.byVacuum) {
        for (const TableLayout &table : libraryTables()) {
            const qint64 rows =
                check.queryInteger(QString(u"select count(*) from \""_s + table.name + u'"'))
                    .value_or(0);
            report.tables.append({table.name, rows, true});
        }
    }
    check.close();
    report.made = sound && placeNewFile(temporary, target);
    if (!report.made) {
        QFile::remove(temporary);
        report.tables.clear();
    }
    return report;
}

} // namespace songtao
