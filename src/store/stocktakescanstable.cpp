/*
 * Stores the scans of stock-takings, one row per scan keyed by the stock-taking's number: create
 * makes the table, insert appends a row, and of reads one stock-taking's rows back ordered by
 * rowid, so they come in the order they were inserted.
 */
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
    // A missing table means no scans yet, so this gives an empty list, not a failure.
    if (!m_database.tableExists(kStocktakeScansTable))
        return scans;
    static const QString statement = u"select * from "_s + kStocktakeScansTable + u" where "_s
        + kIdColumn + u" = ? order by rowid"_s;
    const bool read = takeEveryRow(
        m_database, statement, {stocktakeId},
        {kCodeColumn, column::kBookNumber, kKindColumn, kTimeColumn, column::kCardNumber},
        [&](const TableRows &row) {
            scans << StocktakeScanRecord{row.value(0), row.value(1), row.value(2), row.value(3),
                                         row.value(4)};
        });
    if (!read)
        return std::nullopt;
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
