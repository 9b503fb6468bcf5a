#include "store/tablecheck.h"

#include "common/gbk.h"
#include "common/numbertext.h"
#include "store/database.h"
#include "store/fielddefinition.h"
#include "store/recordset.h"

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

bool checkTable(Database &database, const QString &databasePath, const TableLayout &table,
                QStringList &messages)
{
    if (!database.isOpen() && !database.open(databasePath, true)) {
        messages << u"打开数据库失败"_s;
        return false;
    }
    if (database.tableExists(table.name))
        return true;

    const QStringList names = table.columnNames.split(u',');
    const QStringList sizes = table.columnSizes.split(u',');
    if (names.size() != sizes.size()) {
        messages << u"提供的字段名称个数与字段大小个数不一致！"_s;
        return false;
    }
    FieldDefinitions fields;
    for (qsizetype i = 0; i < names.size(); ++i)
        fields.append({names[i], kTextFieldType, textToInt(sizes[i])});
    return database.createTable(table.name, fields);
}

QStringList libraryProblems(Database &database)
{
    return database.integrityProblems() + tableProblems(database);
}

bool tablesReadCompletely(Database &database)
{
    if (!tableProblems(database).isEmpty())
        return false;
    for (const TableLayout &table : libraryTables()) {
        sqlite3_stmt *rows = nullptr;
        const QByteArray statement = toGbk(QString(u"select * from \""_s + table.name + u'"'));
        int rc = sqlite3_prepare_v2(database.connection(), statement.constData(),
                                    int(statement.size()), &rows, nullptr);
        if (rc == SQLITE_OK) {
            // Asking for each value's size makes SQLite read it whole,
            // overflow pages included.
            while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
                for (int i = 0; i < sqlite3_column_count(rows); ++i)
                    sqlite3_column_bytes(rows, i);
            }
        }
        sqlite3_finalize(rows);
        if (rc != SQLITE_DONE)
            return false;
    }
    return true;
}

QStringList tableProblems(Database &database)
{
    QStringList problems;
    for (const TableLayout &table : libraryTables()) {
        if (!database.tableExists(table.name)) {
            problems << u"缺少数据表："_s + table.name;
            continue;
        }
        RecordSet columns(database);
        if (!columns.query(u"select * from \""_s + table.name + u"\" limit 0"_s)) {
            problems << u"无法读取数据表："_s + table.name;
            continue;
        }
        for (const QString &name : tableColumns(table)) {
            if (columns.columnIndex(name) < 0)
                problems << u"数据表"_s + table.name + u"缺少列："_s + name;
        }
    }
    return problems;
}

QStringList ensureLibraryTables(Database &database, const QString &databasePath)
{
    QStringList messages;
    bool heldByAnother = false;
    for (const TableLayout &table : libraryTables()) {
        // Another program holding the file makes every opening wait the
        // busy timeout; once is enough to know.
        if (heldByAnother)
            messages << u"打开数据库失败"_s;
        else if (checkTable(database, databasePath, table, messages))
            continue;
        heldByAnother = !database.isOpen() && database.wasBusy();
        messages << table.failureMessage;
    }
    return messages;
}

} // namespace songtao
