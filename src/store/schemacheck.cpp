#include "store/schemacheck.h"

#include "store/bookstatustable.h"
#include "store/classrenamestable.h"
#include "store/database.h"
#include "store/duedatestable.h"
#include "store/lendingreaderstable.h"
#include "store/owntables.h"
#include "store/recordset.h"
#include "store/rescuecopy.h"
#include "store/schema.h"
#include "store/settingstable.h"
#include "store/stocktakescanstable.h"
#include "store/stocktakestable.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// The rescue's table of rows whose table could not be told: 列1, 列2, ...
// as many as the widest such row.
QStringList unplacedColumns(qsizetype count)
{
    QStringList columns;
    for (qsizetype i = 1; i <= count; ++i)
        columns << u"列"_s + QString::number(i);
    return columns;
}

struct Column
{
    QString name;
    QString type;
    bool plain = false; // no NOT NULL, default, key or generated value
};

std::optional<QList<Column>> columnsOf(Database &database, const QString &table)
{
    RecordSet info(database);
    if (!info.query(u"select name, type, \"notnull\", dflt_value, pk, hidden "
                    u"from pragma_table_xinfo(?)"_s,
                    {table}))
        return std::nullopt;
    QList<Column> columns;
    while (info.step()) {
        columns.append({info.readColumn(0), info.readColumn(1),
                        info.readColumn(2) == u"0"_s && info.isNull(3)
                            && info.readColumn(4) == u"0"_s && info.readColumn(5) == u"0"_s});
    }
    if (info.failed())
        return std::nullopt;
    return columns;
}

// The declaration as SQLite keeps it, with quoting, spacing and letter case
// set aside: what is left is what the table is.
QString plainDeclaration(QString sql)
{
    static const QRegularExpression quotes(u"[\"`\\[\\]]"_s);
    static const QRegularExpression spaces(u"\\s+"_s);
    static const QRegularExpression aroundPunctuation(u" ?([(),]) ?"_s);
    sql.remove(quotes);
    sql.replace(spaces, u" "_s);
    sql.replace(aroundPunctuation, u"\\1"_s);
    return sql.trimmed().toUpper();
}

// The table as the program declares it: each column text, of a size or
// none (the rescue's extra table has no type at all).
QString tableProblem(Database &database, const QString &name, const QString &sql,
                     const QStringList &expected)
{
    static const QRegularExpression textType(u"^(TEXT(\\(\\s*\\d+\\s*\\))?)?$"_s,
                                             QRegularExpression::CaseInsensitiveOption);
    const QString differs = u"数据表 "_s + name + u" 的定义与本系统的不同"_s;
    const std::optional<QList<Column>> columns = columnsOf(database, name);
    if (!columns)
        return differs;
    QStringList names;
    QStringList declared;
    bool plain = true;
    for (const Column &column : *columns) {
        names << column.name;
        declared << QString(column.name + u' ' + column.type).trimmed();
        plain = plain && column.plain && textType.match(column.type).hasMatch();
    }
    QStringList extra;
    for (const QString &column : std::as_const(names)) {
        if (!expected.contains(column))
            extra << column;
    }
    if (!extra.isEmpty())
        return u"数据表 "_s + name + u" 有本系统没有的列："_s + extra.join(u'、');
    // A column of ours missing from one of the four is told by the table
    // check; from a newer table, here.
    const bool original = std::any_of(libraryTables().cbegin(), libraryTables().cend(),
                                      [&name](const TableLayout &t) { return t.name == name; });
    if (names != expected && !original) {
        QStringList missing;
        for (const QString &column : expected) {
            if (!names.contains(column))
                missing << column;
        }
        if (!missing.isEmpty())
            return u"数据表 "_s + name + u" 缺少列："_s + missing.join(u'、');
    }
    const QString ours = u"CREATE TABLE "_s + name + u" ("_s + declared.join(u", "_s) + u')';
    if (!plain || plainDeclaration(sql) != plainDeclaration(ours)
        || (names != expected
            && std::is_permutation(names.cbegin(), names.cend(), expected.cbegin(),
                                   expected.cend())))
        return differs;
    return {};
}

QString kindName(const QString &type)
{
    if (type == u"table"_s)
        return u"数据表"_s;
    if (type == u"view"_s)
        return u"视图"_s;
    if (type == u"trigger"_s)
        return u"触发器"_s;
    if (type == u"index"_s)
        return u"索引"_s;
    return type;
}

} // namespace

QStringList foreignSchemaProblems(Database &database)
{
    RecordSet schema(database);
    if (!schema.query(u"select type, name, tbl_name, sql from sqlite_master order by rowid"_s))
        return {u"无法读取数据库的结构"_s};
    struct Entry
    {
        QString type, name, table, sql;
    };
    QList<Entry> entries;
    while (schema.step())
        entries.append({schema.readColumn(0), schema.readColumn(1), schema.readColumn(2),
                        schema.readColumn(3)});
    if (schema.failed())
        return {u"无法读取数据库的结构"_s};
    schema.close();

    QStringList problems;
    for (const Entry &entry : std::as_const(entries)) {
        std::optional<QStringList> expected;
        if (entry.type == u"table"_s) {
            for (const OwnTable &own : ownTables()) {
                if (own.name == entry.name)
                    expected = own.columns();
            }
            if (!expected && entry.name == kUnplacedRowsTable) {
                const std::optional<QList<Column>> columns = columnsOf(database, entry.name);
                expected = unplacedColumns(columns ? columns->size() : 0);
            }
        }
        if (!expected) {
            QString problem = u"有本系统不认识的"_s + kindName(entry.type) + u"："_s + entry.name;
            if (entry.type != u"table"_s && entry.type != u"view"_s)
                problem += u"（在数据表 "_s + entry.table + u" 上）"_s;
            problems << problem;
            continue;
        }
        const QString problem = tableProblem(database, entry.name, entry.sql, *expected);
        if (!problem.isEmpty())
            problems << problem;
    }
    return problems;
}

} // namespace songtao
