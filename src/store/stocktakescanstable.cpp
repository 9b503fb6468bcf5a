#include "store/stocktakescanstable.h"

#include "store/database.h"
#include "store/owntables.h"
#include "store/schema.h"
#include "store/tablerows.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

const QString kIdColumn = u"盘点编号"_s;
const QString kCodeColumn = u"扫描码"_s;
const QString kKindColumn = u"类别"_s;
const QString kTimeColumn = u"扫描时间"_s;

} // namespace

bool StocktakeScansTable::create()
{
    return ensureOwnTable(m_database, kStocktakeScansTable);
}

std::optional<QList<StocktakeScanRecord>> StocktakeScansTable::of(const QString &stocktakeId)
{
    QList<StocktakeScanRecord> scans;
    if (!m_database.tableExists(kStocktakeScansTable))
        return scans;
    static const QString statement = u"select * from "_s + kStocktakeScansTable + u" where "_s
        + kIdColumn + u" = ? order by rowid"_s;
    std::optional<TableRows> rows = TableRows::open(
        m_database, statement, {stocktakeId},
        {kCodeColumn, column::kBookNumber, kKindColumn, kTimeColumn, column::kCardNumber});
    if (!rows)
        return std::nullopt;
    while (rows->next())
        scans << StocktakeScanRecord{rows->value(0), rows->value(1), rows->value(2), rows->value(3),
                                     rows->value(4)};
    return scans;
}

bool StocktakeScansTable::insert(const QString &stocktakeId, const StocktakeScanRecord &scan)
{
    static const QString statement =
        u"insert into "_s + kStocktakeScansTable + u" values(?,?,?,?,?,?)"_s;
    return m_database.execute(
        statement,
        {stocktakeId, scan.code, scan.bookNumber, scan.kind, scan.scannedAt, scan.cardNumber});
}

} // namespace songtao
