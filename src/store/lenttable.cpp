/*
 * Runs the statements on the lent-out table, where each of a book's rows holds either the holder's
 * card number or the no-loans marker. Reads take rows in rowid order and keep only a book's first
 * row, so find(), booksOut() and holdersOf() agree on which row counts. setBorrower(),
 * markReturned() and markAllReturned() update every row of the book. The bulk lookup and the bulk
 * return pass the book numbers through a temporary key table and an "in (select 键 ...)" subquery.
 */
#include "store/lenttable.h"

#include "store/database.h"
#include "store/schema.h"
#include "store/tablerows.h"
#include "store/temporarykeys.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

bool LentRecord::isOut() const
{
    // Any card number other than the marker, an empty one included, counts as out.
    return cardNumber != kNoLoansMarker;
}

bool LentTable::find(const QString &bookNumber, std::optional<LentRecord> &found)
{
    static const QString statement = u"select * from "_s + kLentTable + u" where "_s
        + column::kBookNumber + u" = ? order by rowid limit 1"_s;
    // Reset first, so a failed read or a book with no row leaves `found` empty.
    found.reset();
    std::optional<TableRows> rows = TableRows::open(m_database, statement, {bookNumber},
                                                    {column::kBookNumber, column::kCardNumber});
    if (!rows)
        return false;
    // A book without rows still returns true, with `found` left empty.
    if (rows->next())
        found = LentRecord{rows->value(0), rows->value(1)};
    return true;
}

std::optional<QHash<QString, QString>> LentTable::booksOut()
{
    static const QString statement = u"select * from "_s + kLentTable + u" order by rowid"_s;
    std::optional<TableRows> rows =
        TableRows::open(m_database, statement, {}, {column::kBookNumber, column::kCardNumber});
    if (!rows)
        return std::nullopt;
    QHash<QString, QString> out;
    QSet<QString> seen;
    while (rows->next()) {
        const QString book = rows->value(0);
        // Only the first row of a book counts. Example: rows (B1, marker) then (B1, C7) leave B1
        // out of the result, because its first row says it was returned.
        if (seen.contains(book))
            continue;
        seen.insert(book);
        const LentRecord record{book, rows->value(1)};
        if (record.isOut())
            out.insert(book, record.cardNumber);
    }
    return out;
}

std::optional<QSet<QString>> LentTable::booksWithRows()
{
    static const QString statement = u"select "_s + column::kBookNumber + u" from "_s + kLentTable;
    std::optional<TableRows> rows =
        TableRows::open(m_database, statement, {}, {column::kBookNumber});
    if (!rows)
        return std::nullopt;
    QSet<QString> books;
    // Duplicate rows of one book collapse into a single entry.
    while (rows->next())
        books.insert(rows->value(0));
    return books;
}

bool LentTable::insert(const QString &bookNumber, const QString &cardNumber)
{
    static const QString statement = u"insert into "_s + kLentTable + u" values(?,?)"_s;
    return m_database.execute(statement, {bookNumber, cardNumber});
}

// Updates every row of the book, not only the first.
bool LentTable::setBorrower(const QString &bookNumber, const QString &cardNumber)
{
    static const QString statement = u"update "_s + kLentTable + u" set "_s + column::kCardNumber
        + u" = ? where "_s + column::kBookNumber + u"=?"_s;
    return m_database.execute(statement, {cardNumber, bookNumber});
}

bool LentTable::changeCardNumber(const QString &from, const QString &to)
{
    static const QString statement = u"update "_s + kLentTable + u" set "_s + column::kCardNumber
        + u" = ? where "_s + column::kCardNumber + u" = ?"_s;
    return m_database.execute(statement, {to, from});
}

bool LentTable::markReturned(const QString &bookNumber)
{
    return setBorrower(bookNumber, kNoLoansMarker);
}

std::optional<QHash<QString, QString>> LentTable::holdersOf(const QStringList &bookNumbers)
{
    // This temporary table's name differs from the one markAllReturned() uses.
    TemporaryKeys books(m_database, u"查询借出"_s);
    if (!books.fill(bookNumbers))
        return std::nullopt;
    const QString statement = u"select "_s + column::kBookNumber + u", "_s + column::kCardNumber
        + u" from "_s + kLentTable + u" where "_s + column::kBookNumber + u" in (select 键 from "_s
        + books.table() + u") order by rowid"_s;
    std::optional<TableRows> rows =
        TableRows::open(m_database, statement, {}, {column::kBookNumber, column::kCardNumber});
    if (!rows)
        return std::nullopt;
    QHash<QString, QString> out;
    QSet<QString> seen;
    while (rows->next()) {
        const LentRecord record{rows->value(0), rows->value(1)};
        if (seen.contains(record.bookNumber))
            continue;
        seen.insert(record.bookNumber);
        if (record.isOut())
            out.insert(record.bookNumber, record.cardNumber);
    }
    // next() also stops on a read error. The check here keeps a partial map from being returned as
    // complete.
    if (rows->failed())
        return std::nullopt;
    return out;
}

bool LentTable::markAllReturned(const QStringList &bookNumbers)
{
    TemporaryKeys books(m_database, u"归还图书"_s);
    if (!books.fill(bookNumbers))
        return false;
    const QString statement = u"update "_s + kLentTable + u" set "_s + column::kCardNumber
        + u" = ? where "_s + column::kBookNumber + u" in (select 键 from "_s + books.table() + u')';
    // The marker is bound as a parameter. The statement text names only the temporary table.
    return m_database.execute(statement, {kNoLoansMarker});
}

bool LentTable::clear()
{
    return m_database.deleteAllRows(kLentTable);
}

std::optional<qint64> LentTable::count()
{
    static const QString statement = u"select count(*) from "_s + kLentTable;
    // Counts every row, including duplicate rows of one book and rows of returned books.
    return m_database.queryInteger(statement);
}

} // namespace songtao
