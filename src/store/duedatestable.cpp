/*
 * Reads and writes the due-date table through the shared Database. all() gathers every row keyed
 * by its first column, and record() makes the table when it is missing and deletes the book's
 * earlier row before inserting the new one. release(), releaseAll() and clear() only delete, and
 * each returns true without running a statement when the table is absent. releaseAll() fills a
 * temporary key table with the book numbers and deletes through a subquery on it.
 */
#include "store/duedatestable.h"

#include "store/database.h"
#include "store/owntables.h"
#include "store/schema.h"
#include "store/tablerows.h"
#include "store/temporarykeys.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

std::optional<QHash<QString, DueDateRecord>> DueDatesTable::all()
{
    QHash<QString, DueDateRecord> rows;
    // Columns are read by position: book number, card number, lending date, due date.
    // QHash::insert replaces, so a later row for the same book overwrites an earlier one.
    const bool read = takeOwnTableRows(m_database, kDueDatesTable, [&](const TableRows &row) {
        rows.insert(row.value(0), {row.value(1), row.value(2), row.value(3)});
    });
    if (!read)
        return std::nullopt;
    return rows;
}

bool DueDatesTable::ensureTable()
{
    return ensureOwnTable(m_database, kDueDatesTable);
}

bool DueDatesTable::record(const QString &bookNumber, const DueDateRecord &due)
{
    // The book's old row is deleted first, so this path leaves one row per book. A failure in
    // either step stops before the insert.
    if (!ensureTable() || !release(bookNumber))
        return false;
    static const QString insert = u"insert into "_s + kDueDatesTable + u" values(?,?,?,?)"_s;
    return m_database.execute(insert, {bookNumber, due.cardNumber, due.lendingDate, due.dueDate});
}

bool DueDatesTable::release(const QString &bookNumber)
{
    if (!m_database.tableExists(kDueDatesTable))
        return true;
    static const QString statement =
        u"delete from "_s + kDueDatesTable + u" where "_s + column::kBookNumber + u" = ?"_s;
    return m_database.execute(statement, {bookNumber});
}

bool DueDatesTable::releaseAll(const QStringList &bookNumbers)
{
    if (!m_database.tableExists(kDueDatesTable))
        return true;
    TemporaryKeys books(m_database, u"归还图书"_s);
    if (!books.fill(bookNumbers))
        return false;
    // Not static like the other statements: the temporary table's name comes from this
    // TemporaryKeys object.
    const QString statement = u"delete from "_s + kDueDatesTable + u" where "_s
        + column::kBookNumber + u" in (select 键 from "_s + books.table() + u')';
    return m_database.execute(statement);
}

bool DueDatesTable::clear()
{
    if (!m_database.tableExists(kDueDatesTable))
        return true;
    static const QString statement = u"delete from "_s + kDueDatesTable;
    return m_database.execute(statement, {});
}

} // namespace songtao
