/*
 * Reads and writes 续借记录 through the shared own-table helpers. all() maps each row by position into
 * a RenewalRecord. insert() makes the table on demand before adding a row. markReturned() dates
 * the open rows of one book.
 */
#include "store/renewalstable.h"

#include "store/database.h"
#include "store/owntables.h"
#include "store/schema.h"
#include "store/tablerows.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

const QString kReturnedColumn = u"还书日期"_s;

} // namespace

std::optional<QList<RenewalRecord>> RenewalsTable::all()
{
    QList<RenewalRecord> records;
    const bool read = takeOwnTableRows(m_database, kRenewalsTable, [&](const TableRows &row) {
        // Positions follow the column order insert() writes; the count is stored as text and comes
        // back through toInt(), which gives 0 for text that is no number.
        records.append({row.value(0), row.value(1), row.value(2), row.value(3), row.value(4),
                        row.value(5).toInt(), row.value(6)});
    });
    if (!read)
        return std::nullopt;
    return records;
}

bool RenewalsTable::insert(const RenewalRecord &renewal)
{
    if (!ensureOwnTable(m_database, kRenewalsTable))
        return false;
    static const QString statement =
        u"insert into "_s + kRenewalsTable + u" values(?,?,?,?,?,?,?)"_s;
    return m_database.execute(statement,
                              {renewal.bookNumber, renewal.cardNumber, renewal.lentOn,
                               renewal.renewedOn, renewal.dueDate, QString::number(renewal.count),
                               renewal.returnedOn});
}

bool RenewalsTable::markReturned(const QString &bookNumber, const QString &returnedOn)
{
    // Without the table no renewal was ever written, so there is nothing to close and the call
    // counts as done.
    if (!m_database.tableExists(kRenewalsTable))
        return true;
    // Only rows whose return date is still empty are dated, so renewals closed by an earlier
    // return keep their own day.
    static const QString statement = u"update "_s + kRenewalsTable + u" set "_s + kReturnedColumn
        + u" = ? where "_s + column::kBookNumber + u" = ? and "_s + kReturnedColumn + u" = ''"_s;
    return m_database.execute(statement, {returnedOn, bookNumber});
}

} // namespace songtao
