#include "store/tablecheck.h"

#include "common/gbk.h"
#include "common/numbertext.h"
#include "store/database.h"
#include "store/fielddefinition.h"
#include "store/recordset.h"
#include "store/schemacheck.h"

#include <QFile>
#include <QFileInfo>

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
    // What is not ours comes first: it is why such a file is refused.
    return foreignSchemaProblems(database) + database.integrityProblems() + tableProblems(database);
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

QStringList missingLibraryTables(Database &database)
{
    QStringList missing;
    for (const TableLayout &table : libraryTables()) {
        if (!database.tableExists(table.name))
            missing << table.name;
    }
    return missing;
}

namespace {

const QString kDamagedLibraryText = u"数据库文件已损坏："_s;

// What every failed opening has always said: each table's own message after
// "打开数据库失败".
QStringList openingFailed()
{
    QStringList messages;
    for (const TableLayout &table : libraryTables())
        messages << u"打开数据库失败"_s << table.failureMessage;
    return messages;
}

// A new library's four tables come in one transaction: a power cut between
// two of them would leave a file that is refused as partial.
QStringList createLibrary(Database &database, const QString &databasePath)
{
    if (!database.open(databasePath, true))
        return openingFailed();
    QStringList messages;
    const bool begun = database.beginTransaction();
    for (const TableLayout &table : libraryTables()) {
        if (!checkTable(database, databasePath, table, messages))
            messages << table.failureMessage;
    }
    if (!begun || !messages.isEmpty() || !database.commitTransaction()) {
        database.rollbackTransaction();
        if (messages.isEmpty())
            messages = openingFailed();
        database.close();
        // The empty file SQLite made would be taken for a damaged library at
        // the next start; the library was never there, so neither is it.
        const QFileInfo made(databasePath);
        if (made.isFile() && made.size() == 0)
            QFile::remove(databasePath);
    }
    return messages;
}

} // namespace

QStringList ensureLibraryTables(Database &database, const QString &databasePath)
{
    // Only a file that is not there starts a new library. One that is there
    // but empty, or lacks any of the four tables, lost data somewhere (a
    // failed copy, another program): tables made anew in it would pass for a
    // sound library, and a book still on a reader's list could be lent
    // again. Such a file is left exactly as it is.
    if (!database.isOpen()) {
        const QFileInfo file(databasePath);
        if (!file.exists())
            return createLibrary(database, databasePath);
        if (file.isFile() && file.size() == 0)
            return {kDamagedLibraryText + u"文件是空的（0 字节）"_s};
        if (!database.open(databasePath, false))
            return openingFailed();
    }
    const QStringList missing = missingLibraryTables(database);
    if (missing.isEmpty())
        return {};
    database.close();
    return {kDamagedLibraryText + u"缺少数据表："_s + missing.join(u'、')};
}

} // namespace songtao
