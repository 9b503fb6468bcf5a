#include "store/lendingreaderstable.h"

#include "store/database.h"
#include "store/schema.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

bool LendingReadersTable::exists()
{
    return m_database.tableExists(kLendingReadersTable);
}

bool LendingReadersTable::insert(const LendingReader &lending)
{
    // The sizes of the report's own columns, and of the register's card.
    if (!exists()
        && !m_database.createTable(kLendingReadersTable,
                                   {{column::kBookNumber, kTextFieldType, 10},
                                    {column::kLentOn, kTextFieldType, 11},
                                    {column::kBorrower, kTextFieldType, 15},
                                    {column::kCardNumber, kTextFieldType, 20}}))
        return false;
    static const QString statement =
        u"insert into "_s + kLendingReadersTable + u" values(?,?,?,?)"_s;
    return m_database.execute(
        statement, {lending.bookNumber, lending.lentOn, lending.borrower, lending.cardNumber});
}

std::optional<TableRows> LendingReadersTable::between(QDate from, QDate to)
{
    static const QString statement = u"select * from "_s + kLendingReadersTable
        + u" where lent_day("_s + column::kLentOn
        + u") between cast(? as integer) and cast(? as integer)"_s;
    const auto day = [](QDate date) {
        return QString::number(date.year() * 10000 + date.month() * 100 + date.day());
    };
    return TableRows::open(
        m_database, statement, {day(from), day(to)},
        {column::kBookNumber, column::kLentOn, column::kBorrower, column::kCardNumber});
}

bool LendingReadersTable::changeCardNumber(const QString &from, const QString &to)
{
    if (!exists())
        return true;
    static const QString statement = u"update "_s + kLendingReadersTable + u" set "_s
        + column::kCardNumber + u" = ? where "_s + column::kCardNumber + u" = ?"_s;
    return m_database.execute(statement, {to, from});
}

} // namespace songtao
