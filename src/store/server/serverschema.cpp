/*
 * Builds and checks a library on a PostgreSQL server. setUpServerLibrary works inside one write
 * transaction: it refuses a database holding any table ownTable does not recognise, creates only
 * the library tables that are absent, then runs a list of repeatable statements (indexes, the
 * change-announcing function and a trigger per table, the two roles and their grants) and commits.
 * Any failure rolls everything back and is reported in ServerSetup.message. serverLibraryProblems
 * only checks that each library table exists and names the missing ones.
 */
#include "store/server/serverschema.h"

#include "store/database.h"
#include "store/owntables.h"
#include "store/recordset.h"
#include "store/schema.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// The indexes of the server library: the counter's lookups by number, code
// and card, and the server's own guard of one open loan per book (a
// returned book's row carries the no-loans marker).
QStringList indexStatements()
{
    // Rows of returned books carry this marker in the card column, so the partial unique index at
    // the end allows many such rows per book but at most one row with any other card.
    const QString none = kNoLoansMarker;
    return {
        u"create index if not exists 图书数据_图书编号 on "_s + kBookTable + u'('
            + column::kBookNumber + u')',
        u"create index if not exists 图书数据_条形码 on "_s + kBookTable + u'(' + column::kBarcode
            + u')',
        u"create index if not exists 读者数据_借书证号 on "_s + kReaderTable + u'('
            + column::kCardNumber + u')',
        u"create index if not exists 借出数据_图书编号 on "_s + kLentTable + u'('
            + column::kBookNumber + u')',
        u"create unique index if not exists 借出数据_一书一借 on "_s + kLentTable + u'('
            + column::kBookNumber + u") where "_s + column::kCardNumber + u" <> '"_s + none + u'\'',
        u"create index if not exists 借阅报表_图书编号 on "_s + kReportTable + u'('
            + column::kBookNumber + u')',
    };
}

// Every desk hears of every change: statement-level, so an import of
// thousands of rows says so once.
const QString kAnnounceFunction = uR"(create or replace function songtao_announce_change()
returns trigger language plpgsql as $body$
begin
  perform pg_notify('library_changed', tg_table_name);
  return null;
end
$body$)"_s;

QString announceTrigger(const QString &table)
{
    // "create or replace" lets a second run replace the trigger instead of failing on the one
    // already there.
    return u"create or replace trigger 变更通知 after insert or update or delete or truncate on "_s
        + table + u" for each statement execute function songtao_announce_change()"_s;
}

// Roles belong to the whole server; made once, found by later libraries.
QString roleStatement(const QString &role)
{
    // The DO block looks in pg_roles first because roles are server-wide and a plain create role
    // would fail where an earlier library already made the role.
    return u"do $body$ begin if not exists (select from pg_catalog.pg_roles where rolname = '"_s
        + role + u"') then create role "_s + role + u" nologin; end if; end $body$"_s;
}

std::optional<QString> currentSchema(Database &database)
{
    RecordSet schema(database);
    if (!schema.query(u"select current_schema()"_s) || !schema.step())
        return std::nullopt;
    // Doubling any inner double quote lets the name be wrapped in double quotes in the grant
    // below; nothing is returned when the query fails or yields no row.
    return schema.readColumn(0).replace(u'"', u"\"\""_s);
}

} // namespace

ServerSetup setUpServerLibrary(Database &database)
{
    ServerSetup setup;
    if (!database.isServer()) {
        setup.message = u"不是服务器上的图书馆"_s;
        return setup;
    }
    if (!database.beginWriteTransaction()) {
        setup.message = u"无法开始建立图书馆："_s + database.lastError();
        return setup;
    }
    const std::optional<QStringList> present = database.tableNames();
    if (!present) {
        setup.message = u"无法读取服务器上的数据表："_s + database.lastError();
        database.rollbackTransaction();
        return setup;
    }
    QStringList foreign;
    for (const QString &name : *present) {
        // Any table the library does not know blocks setup, even when every library table is also
        // present.
        if (ownTable(name) == nullptr)
            foreign << name;
    }
    if (!foreign.isEmpty()) {
        setup.message = u"数据库中已有不属于图书馆的数据表："_s + foreign.join(u'、')
            + u"。请为图书馆另建一个空数据库。"_s;
        database.rollbackTransaction();
        return setup;
    }
    QStringList statements;
    for (const OwnTable &table : ownTables()) {
        // Tables already there are left as they are, so madeTables lists only what this run
        // created.
        if (present->contains(table.name))
            continue;
        if (!database.createTable(table.name, table.fields)) {
            setup.message = u"无法建立数据表 "_s + table.name + u"："_s + database.lastError();
            database.rollbackTransaction();
            return setup;
        }
        setup.madeTables << table.name;
    }
    statements << indexStatements() << kAnnounceFunction;
    for (const OwnTable &table : ownTables())
        statements << announceTrigger(table.name);
    statements << roleStatement(kDeskRole) << roleStatement(kLookupRole);
    QStringList tables;
    for (const OwnTable &table : ownTables())
        tables << table.name;
    const std::optional<QString> schema = currentSchema(database);
    if (!schema) {
        setup.message = u"无法读取服务器上的数据表："_s + database.lastError();
        database.rollbackTransaction();
        return setup;
    }
    statements << u"grant usage on schema \""_s + *schema + u"\" to "_s + kDeskRole + u", "_s
            + kLookupRole;
    statements << u"grant select, insert, update, delete on "_s + tables.join(u", "_s) + u" to "_s
            + kDeskRole;
    statements << u"grant select on "_s + tables.join(u", "_s) + u" to "_s + kLookupRole;
    // Each statement is written to be repeatable (if not exists, or replace, the role check,
    // grants), so a second run over a finished library succeeds; the first failure rolls back the
    // tables made above as well.
    for (const QString &statement : std::as_const(statements)) {
        if (!database.execute(statement)) {
            setup.message = u"无法建立图书馆："_s + database.lastError();
            database.rollbackTransaction();
            return setup;
        }
    }
    // A failed commit is followed by a rollback, as every other failure here is.
    if (!database.commitTransaction()) {
        setup.message = u"无法建立图书馆："_s + database.lastError();
        database.rollbackTransaction();
        return setup;
    }
    setup.ok = true;
    return setup;
}

QStringList serverLibraryProblems(Database &database)
{
    QStringList problems;
    // Only existence is checked here; the columns of a table that is present are not compared.
    for (const TableLayout &table : libraryTables()) {
        if (!database.tableExists(table.name))
            problems << u"服务器上没有数据表 "_s + table.name
                    + u"：请先在此数据库上运行 songtao-library --database 地址 server-init"_s;
    }
    return problems;
}

} // namespace songtao
