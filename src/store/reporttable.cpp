/*
 * Builds every statement on 借阅报表 from the schema's column names and runs it through the Database.
 * Writes go straight to execute(), and reads open a TableRows holding the chosen columns.
 * Statements are built once as statics, except the one that names a temporary key table.
 */
#include "store/reporttable.h"

#include "store/database.h"
#include "store/schema.h"
#include "store/temporarykeys.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

bool ReportTable::insertLending(const ReportEntry &entry)
{
    // The values follow the stored column order, and the return date is written as the empty text,
    // which is what both markReturned functions look for.
    static const QString statement = u"insert into "_s + kReportTable + u" values(?,?,?,?,?,'')"_s;
    return m_database.execute(
        statement, {entry.year, entry.bookNumber, entry.title, entry.borrower, entry.lentOn});
}

bool ReportTable::markReturned(const QString &bookNumber, const QString &returnedOn)
{
    // Matching only the empty return date leaves every earlier, returned lending of the book with
    // its own date.
    static const QString statement = u"update "_s + kReportTable + u" set "_s + column::kReturnedOn
        + u"=? where "_s + column::kBookNumber + u"=? and "_s + column::kReturnedOn + u"=''"_s;
    return m_database.execute(statement, {returnedOn, bookNumber});
}

bool ReportTable::markAllReturned(const QStringList &bookNumbers, const QString &returnedOn)
{
    // The book numbers go into a temporary key table, so the update binds one value however many
    // books there are; a failed fill writes nothing.
    TemporaryKeys books(m_database, u"归还图书"_s);
    if (!books.fill(bookNumbers))
        return false;
    // Not static, because the temporary table's name comes from this TemporaryKeys.
    const QString statement = u"update "_s + kReportTable + u" set "_s + column::kReturnedOn
        + u"=? where "_s + column::kBookNumber + u" in (select 键 from "_s + books.table()
        + u") and "_s + column::kReturnedOn + u"=''"_s;
    return m_database.execute(statement, {returnedOn});
}

std::optional<TableRows> ReportTable::year(int year, const QStringList &columns)
{
    // Bound as text, as it is stored: the server compares no text with a
    // number.
    static const QString statement = u"select * from "_s + kReportTable + u" where "_s
        + column::kYear + u" = ? order by rowid"_s;
    return TableRows::open(m_database, statement, {QString::number(year)}, columns);
}

std::optional<TableRows> ReportTable::historyOf(const QString &bookNumber,
                                                const QStringList &columns)
{
    static const QString statement = u"select * from "_s + kReportTable + u" where "_s
        + column::kBookNumber + u" = ? order by rowid"_s;
    return TableRows::open(m_database, statement, {bookNumber}, columns);
}

std::optional<TableRows> ReportTable::lendingsBetween(QDate from, QDate to)
{
    static const QString statement = u"select "_s + column::kBookNumber + u", "_s + column::kTitle
        + u", "_s + column::kBorrower + u", "_s + column::kLentOn + u" from "_s + kReportTable
        + u" order by rowid"_s;
    // The four columns read match the four selected, in the same order.
    std::optional<TableRows> rows =
        TableRows::open(m_database, statement, {},
                        {column::kBookNumber, column::kTitle, column::kBorrower, column::kLentOn});
    // Index 3 is 借书日期, the fourth column read, so the day filter runs on the lending date after
    // all rows are read.
    if (rows)
        rows->keepDaysBetween(3, from, to);
    return rows;
}

} // namespace songtao
