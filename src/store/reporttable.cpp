#include "store/reporttable.h"

#include "store/database.h"
#include "store/schema.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

bool ReportTable::insertLending(const ReportEntry &entry)
{
    static const QString statement = u"insert into "_s + kReportTable + u" values(?,?,?,?,?,'')"_s;
    return m_database.execute(
        statement, {entry.year, entry.bookNumber, entry.title, entry.borrower, entry.lentOn});
}

bool ReportTable::markReturned(const QString &bookNumber, const QString &returnedOn)
{
    static const QString statement = u"update "_s + kReportTable + u" set "_s + column::kReturnedOn
        + u"=? where "_s + column::kBookNumber + u"=? and "_s + column::kReturnedOn + u"=''"_s;
    return m_database.execute(statement, {returnedOn, bookNumber});
}

std::optional<TableRows> ReportTable::year(int year, const QStringList &columns)
{
    // The year stands in the statement as a bare number, which matches the
    // stored text through the column's text affinity. It is an integer of
    // ours, never typed text, so nothing typed can reach the statement.
    const QString statement = u"select * from "_s + kReportTable + u" where "_s + column::kYear
        + u'=' + QString::number(year);
    return TableRows::open(m_database, statement, {}, columns);
}

std::optional<TableRows> ReportTable::historyOf(const QString &bookNumber,
                                                const QStringList &columns)
{
    static const QString statement =
        u"select * from "_s + kReportTable + u" where "_s + column::kBookNumber + u" = ?"_s;
    return TableRows::open(m_database, statement, {bookNumber}, columns);
}

namespace {

// The days as lent_day() gives them, bound as text and cast back, since
// every value travels as text.
QStringList dayValues(QDate from, QDate to)
{
    const auto day = [](QDate date) {
        return QString::number(date.year() * 10000 + date.month() * 100 + date.day());
    };
    return {day(from), day(to)};
}

QString inRange()
{
    return u" from "_s + kReportTable + u" where lent_day("_s + column::kLentOn
        + u") between cast(? as integer) and cast(? as integer)"_s;
}

} // namespace

std::optional<TableRows> ReportTable::lendingsPerBook(QDate from, QDate to)
{
    // With max() SQLite takes the bare 书名 from the row of the greatest
    // rowid: the latest lending's title where a book was renamed.
    static const QString statement = u"select "_s + column::kBookNumber + u", "_s + column::kTitle
        + u", max(rowid), count(*) as "_s + kLendingsColumn + inRange() + u" group by "_s
        + column::kBookNumber + u" order by "_s + kLendingsColumn + u" desc, "_s
        + column::kBookNumber;
    return TableRows::open(m_database, statement, dayValues(from, to),
                           {column::kBookNumber, column::kTitle, kLendingsColumn});
}

std::optional<TableRows> ReportTable::lendingsPerTitle(QDate from, QDate to)
{
    static const QString statement = u"select "_s + column::kTitle + u", count(*) as "_s
        + kLendingsColumn + inRange() + u" group by "_s + column::kTitle + u" order by "_s
        + kLendingsColumn + u" desc, "_s + column::kTitle;
    return TableRows::open(m_database, statement, dayValues(from, to),
                           {column::kTitle, kLendingsColumn});
}

std::optional<TableRows> ReportTable::lendingsPerBorrower(QDate from, QDate to)
{
    static const QString statement = u"select "_s + column::kBorrower + u", count(*) as "_s
        + kLendingsColumn + inRange() + u" group by "_s + column::kBorrower;
    return TableRows::open(m_database, statement, dayValues(from, to),
                           {column::kBorrower, kLendingsColumn});
}

std::optional<TableRows> ReportTable::lendingsPerMonth(QDate from, QDate to)
{
    static const QString statement = u"select lent_day("_s + column::kLentOn + u") / 100 as "_s
        + kMonthColumn + u", count(*) as "_s + kLendingsColumn + inRange() + u" group by "_s
        + kMonthColumn + u" order by "_s + kMonthColumn;
    return TableRows::open(m_database, statement, dayValues(from, to),
                           {kMonthColumn, kLendingsColumn});
}

} // namespace songtao
