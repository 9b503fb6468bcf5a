#include "store/tablecheck.h"

#include "common/numbertext.h"
#include "store/database.h"
#include "store/fielddefinition.h"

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

QStringList ensureLibraryTables(Database &database, const QString &databasePath)
{
    QStringList messages;
    for (const TableLayout &table : libraryTables()) {
        const QStringList failed = checkTable(database, databasePath, table);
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
