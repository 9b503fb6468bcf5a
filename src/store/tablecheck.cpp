#include "store/tablecheck.h"

#include "common/numbertext.h"
#include "store/database.h"
#include "store/fielddefinition.h"
#include "store/recordset.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

QStringList checkTable(Database &database, const QString &databasePath, const TableLayout &table)
{
    if (!database.isOpen() && !database.open(databasePath, true))
        return {u"打开数据库失败"_s};
    if (database.tableExists(table.name))
        return {};

    const QStringList names = table.columnNames.split(u',');
    const QStringList sizes = table.columnSizes.split(u',');
    if (names.size() != sizes.size())
        return {u"提供的字段名称个数与字段大小个数不一致！"_s};
    FieldDefinitions fields;
    for (qsizetype i = 0; i < names.size(); ++i)
        fields.append({names[i], kTextFieldType, textToInt(sizes[i])});
    if (!database.createTable(table.name, fields))
        return {QString()}; // creation fails without a message of its own
    return {};
}

QStringList libraryProblems(Database &database)
{
    QStringList problems = database.integrityProblems();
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
        const QStringList failed = heldByAnother ? QStringList{u"打开数据库失败"_s}
                                                 : checkTable(database, databasePath, table);
        heldByAnother = heldByAnother || (!database.isOpen() && database.wasBusy());
        if (failed.isEmpty())
            continue;
        for (const QString &message : failed) {
            if (!message.isEmpty())
                messages << message;
        }
        messages << table.failureMessage;
    }
    return messages;
}

} // namespace songtao
