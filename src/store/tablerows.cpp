/*
 * Wraps a RecordSet query so that table modules read each row by position in their own column list
 * instead of by result column. open prepares the query and maps each requested name to its result
 * column once, and value, bytes, viewBytes, isNull and values all read through that index list.
 * next either steps plainly or, once keepDaysBetween has been called, passes over rows whose day
 * falls outside the range. takeEveryRow and takeOwnTableRows build on open and next, and treat a
 * walk that stops at a failed step as failure.
 */
#include "store/tablerows.h"

#include "store/database.h"
#include "store/lendingday.h"
#include "store/owntables.h"
#include "store/recordset.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

TableRows::TableRows(std::unique_ptr<RecordSet> records) : m_records(std::move(records))
{ }
TableRows::TableRows(TableRows &&) noexcept = default;
TableRows &TableRows::operator=(TableRows &&) noexcept = default;
TableRows::~TableRows() = default;

std::optional<TableRows> TableRows::open(Database &database, const QString &statement,
                                         const QStringList &values, const QStringList &columns)
{
    auto records = std::make_unique<RecordSet>(database);
    if (!records->query(statement, values))
        return std::nullopt;
    TableRows rows(std::move(records));
    // The index list keeps the order of `columns`, so position 0 in a later value() call means the
    // first requested name.
    rows.m_indexes.reserve(columns.size());
    for (const QString &column : columns)
        rows.m_indexes << rows.m_records->columnIndex(column);
    return rows;
}

bool TableRows::count()
{
    return m_records->countAndRewind();
}

int TableRows::total() const
{
    return m_records->recordCount();
}

bool TableRows::next()
{
    // Without a day range, next is a plain step.
    if (!m_days)
        return m_records->step();
    while (m_records->step()) {
        // The day column is read without a copy. Rows with no day, or with a day outside the
        // bounds, are passed over in this loop.
        m_day = m_days->dayOf(m_records->viewBytes(m_dayIndex));
        if (m_day != LendingDays::kNoDay && m_day >= m_firstDay && m_day <= m_lastDay)
            return true;
    }
    // Once the walk ends, day() reports 0 instead of the last kept row's day.
    m_day = 0;
    return false;
}

void TableRows::keepDaysBetween(qsizetype index, QDate from, QDate to)
{
    // A yyyymmdd integer orders the same way as the days it names, so the range check in next() is
    // two integer comparisons.
    const auto dayNumber = [](QDate date) {
        return date.year() * 10000 + date.month() * 100 + date.day();
    };
    // Setting m_days is what switches next() into filtering. The walk position is untouched, so
    // calling this mid-walk filters only the later rows.
    m_days = std::make_unique<LendingDays>();
    // `index` is a position in the requested list; a position outside it gives -1.
    m_dayIndex = m_indexes.value(index, -1);
    m_firstDay = dayNumber(from);
    m_lastDay = dayNumber(to);
}

bool TableRows::failed() const
{
    return m_records->failed();
}

QString TableRows::value(qsizetype index) const
{
    return m_records->readColumn(m_indexes.value(index, -1));
}

QByteArray TableRows::bytes(qsizetype index) const
{
    return m_records->readBytes(m_indexes.value(index, -1));
}

QByteArrayView TableRows::viewBytes(qsizetype index) const
{
    return m_records->viewBytes(m_indexes.value(index, -1));
}

bool TableRows::isNull(qsizetype index) const
{
    return m_records->isNull(m_indexes.value(index, -1));
}

QStringList TableRows::values() const
{
    QStringList row;
    row.reserve(m_indexes.size());
    for (int index : m_indexes)
        row << m_records->readColumn(index);
    return row;
}

bool takeEveryRow(Database &database, const QString &statement, const QStringList &values,
                  const QStringList &columns, const TakeRow &take)
{
    std::optional<TableRows> rows = TableRows::open(database, statement, values, columns);
    if (!rows)
        return false;
    // The loop ends either past the last row or at a failed step. Rows already handed to `take`
    // before a failure still leave the result false.
    while (rows->next())
        take(*rows);
    return !rows->failed();
}

bool takeOwnTableRows(Database &database, const QString &name, const TakeRow &take)
{
    const OwnTable *table = ownTable(name);
    // An unknown name is an error, while a known table the file does not hold yet reads as empty.
    if (!table)
        return false;
    if (!database.tableExists(name))
        return true;
    // Columns are mapped by the table's own column list, not by the positions of select *, and
    // rowid gives a fixed order.
    return takeEveryRow(database, u"select * from "_s + name + u" order by rowid"_s, {},
                        table->columns(), take);
}

} // namespace songtao
