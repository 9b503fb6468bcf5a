/*
 * Runs the statements on the lending-readers table through the shared Database. insert() creates
 * the table on first use. between() reads every row in rowid order and filters them by the date
 * text in column 1. changeCardNumber() rewrites card numbers only when the table exists.
 */
#include "store/lendingreaderstable.h"

#include "store/database.h"
#include "store/owntables.h"
#include "store/schema.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

bool LendingReadersTable::exists()
{
    return m_database.tableExists(kLendingReadersTable);
}

bool LendingReadersTable::insert(const LendingReader &lending)
{
    if (!ensureOwnTable(m_database, kLendingReadersTable))
        return false;
    static const QString statement =
        u"insert into "_s + kLendingReadersTable + u" values(?,?,?,?)"_s;
    return m_database.execute(
        statement, {lending.bookNumber, lending.lentOn, lending.borrower, lending.cardNumber});
}

// The dates are texts, so the day filter runs on the rows after reading instead of in SQL.
std::optional<TableRows> LendingReadersTable::between(QDate from, QDate to)
{
    static const QString statement =
        u"select * from "_s + kLendingReadersTable + u" order by rowid"_s;
    std::optional<TableRows> rows = TableRows::open(
        m_database, statement, {},
        {column::kBookNumber, column::kLentOn, column::kBorrower, column::kCardNumber});
    // The 1 passed to keepDaysBetween is the position of 借书日期 in the column list above. When
    // open() fails, nothing comes back and no filtering runs.
    if (rows)
        rows->keepDaysBetween(1, from, to);
    return rows;
}

bool LendingReadersTable::changeCardNumber(const QString &from, const QString &to)
{
    // With no table there are no rows to rename, so this counts as success.
    if (!exists())
        return true;
    static const QString statement = u"update "_s + kLendingReadersTable + u" set "_s
        + column::kCardNumber + u" = ? where "_s + column::kCardNumber + u" = ?"_s;
    return m_database.execute(statement, {to, from});
}

} // namespace songtao
