/*
 * Reads and writes the status table of books, which holds a book number, a status and the time it
 * was set. Reads and clears treat a missing table as holding nothing, while markLost creates the
 * table first. Lists of numbers go through a TemporaryKeys table, so that each change takes one or
 * two statements however many books it covers.
 */
#include "store/bookstatustable.h"

#include "store/database.h"
#include "store/owntables.h"
#include "store/schema.h"
#include "store/tablerows.h"
#include "store/temporarykeys.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

const QString kStatusColumn = u"状态"_s;
const QString kMarkedColumn = u"登记时间"_s;

} // namespace

std::optional<QHash<QString, QString>> BookStatusTable::all()
{
    QHash<QString, QString> statuses;
    // Column 0 is the book number and column 1 its status; a second row with the same number
    // replaces the first in the hash.
    const bool read = takeOwnTableRows(m_database, kBookStatusTable, [&](const TableRows &row) {
        statuses.insert(row.value(0), row.value(1));
    });
    if (!read)
        return std::nullopt;
    return statuses;
}

std::optional<bool> BookStatusTable::isLost(const QString &bookNumber)
{
    // With no table yet, no book was ever marked, so the answer is false rather than nothing.
    if (!m_database.tableExists(kBookStatusTable))
        return false;
    static const QString statement = u"select count(*) from "_s + kBookStatusTable + u" where "_s
        + column::kBookNumber + u" = ? and "_s + kStatusColumn + u" = ?"_s;
    const std::optional<qint64> count =
        m_database.queryInteger(statement, {bookNumber, kLostStatus});
    if (!count)
        return std::nullopt;
    return *count > 0;
}

bool BookStatusTable::markLost(const QStringList &bookNumbers, const QString &markedOn)
{
    if (bookNumbers.isEmpty())
        return true;
    if (!ensureOwnTable(m_database, kBookStatusTable))
        return false;
    // Two statements for the whole list: one per book would read the table
    // once per book, and a stock-taking may mark a hundred thousand.
    TemporaryKeys numbers(m_database, u"登记丢失"_s);
    if (!numbers.fill(bookNumbers))
        return false;
    // Deleting first means a book already marked has its old row replaced by the insert, not
    // joined by a second one.
    const QString remove = u"delete from "_s + kBookStatusTable + u" where "_s + column::kBookNumber
        + u" in (select 键 from "_s + numbers.table() + u')';
    // Every new row gets the same status and time, bound once, and the keys go in the order they
    // were filled.
    const QString insert = u"insert into "_s + kBookStatusTable + u" select 键, ?, ? from "_s
        + numbers.table() + u" order by rowid"_s;
    return m_database.execute(remove) && m_database.execute(insert, {kLostStatus, markedOn});
}

bool BookStatusTable::clear(const QString &bookNumber)
{
    if (!m_database.tableExists(kBookStatusTable))
        return true;
    static const QString statement =
        u"delete from "_s + kBookStatusTable + u" where "_s + column::kBookNumber + u" = ?"_s;
    return m_database.execute(statement, {bookNumber});
}

bool BookStatusTable::clearAll(const QStringList &bookNumbers)
{
    if (!m_database.tableExists(kBookStatusTable))
        return true;
    // Like markLost, this deletes the whole list in one statement, not one per book.
    TemporaryKeys numbers(m_database, u"撤销丢失"_s);
    if (!numbers.fill(bookNumbers))
        return false;
    const QString statement = u"delete from "_s + kBookStatusTable + u" where "_s
        + column::kBookNumber + u" in (select 键 from "_s + numbers.table() + u')';
    return m_database.execute(statement);
}

} // namespace songtao
