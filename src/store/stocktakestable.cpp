#include "store/stocktakestable.h"

#include "store/database.h"
#include "store/owntables.h"
#include "store/tablerows.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

const QString kIdColumn = u"盘点编号"_s;
const QString kShelvesColumn = u"书架范围"_s;
const QString kStartedColumn = u"开始时间"_s;
const QString kEndedColumn = u"结束时间"_s;
const QString kStateColumn = u"状态"_s;

// Shelf names are kept each followed by a line break: a shelf name never
// holds one (the import and the book form take one line), while "," or "|"
// may occur. The break after each name tells the shelf without a name ("\n")
// from the whole library ("").
const QChar kShelfEnd = u'\n';

QString shelvesText(const QStringList &shelves)
{
    QString text;
    for (const QString &shelf : shelves)
        text += shelf + kShelfEnd;
    return text;
}

QStringList shelvesOf(const QString &text)
{
    if (text.isEmpty())
        return {}; // the whole library
    QStringList shelves = text.split(kShelfEnd);
    if (text.endsWith(kShelfEnd))
        shelves.removeLast(); // what follows the last break
    return shelves;
}

} // namespace

bool StocktakesTable::findOpen(std::optional<StocktakeRecord> &found)
{
    found.reset();
    if (!m_database.tableExists(kStocktakesTable))
        return true;
    static const QString statement = u"select * from "_s + kStocktakesTable + u" where "_s
        + kStateColumn + u" = ? order by rowid desc limit 1"_s;
    std::optional<TableRows> rows =
        TableRows::open(m_database, statement, {kStocktakeOpen},
                        {kIdColumn, kShelvesColumn, kStartedColumn, kEndedColumn, kStateColumn});
    if (!rows)
        return false;
    if (rows->next()) {
        found = StocktakeRecord{rows->value(0), shelvesOf(rows->value(1)), rows->value(2),
                                rows->value(3), rows->value(4)};
    }
    return true;
}

bool StocktakesTable::insertOpen(const QStringList &shelves, const QString &startedAt, QString &id)
{
    if (!ensureOwnTable(m_database, kStocktakesTable))
        return false;
    static const QString count = u"select count(*) from "_s + kStocktakesTable;
    const std::optional<qint64> existing = m_database.queryInteger(count);
    if (!existing)
        return false;
    id = QString::number(*existing + 1);
    static const QString insert = u"insert into "_s + kStocktakesTable + u" values(?,?,?,?,?)"_s;
    return m_database.execute(insert,
                              {id, shelvesText(shelves), startedAt, QString(), kStocktakeOpen});
}

bool StocktakesTable::close(const QString &id, const QString &state, const QString &endedAt)
{
    static const QString statement = u"update "_s + kStocktakesTable + u" set "_s + kStateColumn
        + u" = ?, "_s + kEndedColumn + u" = ? where "_s + kIdColumn + u" = ?"_s;
    return m_database.execute(statement, {state, endedAt, id});
}

} // namespace songtao
