/*
 * Builds and runs the SQL statements on the reader table through `Database` and `TableRows`,
 * turning result rows into `ReaderRecord` values by column position. Statements of fixed shape are
 * built once, on first call, in function-local statics. Statements over a caller's list first fill
 * a `TemporaryKeys` table (key column 键, value columns 值 or 值1 to 值3) and then join against it, so
 * a whole list is handled in one statement. Deletions that must spare readers holding books carry
 * that condition inside the statement itself, and updates over many rows read each row once with
 * its old values.
 */
#include "store/readerstable.h"

#include "store/database.h"
#include "store/schema.h"
#include "store/temporarykeys.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// Positions 0 to 5 are taken in the table's stored column order (class, name, card, book numbers,
// dates, titles), the order `select *` returns them in, so this must change if the table's columns
// are reordered.
ReaderRecord readerOf(const TableRows &rows)
{
    return {rows.value(0), rows.value(1), rows.value(2),
            rows.value(3), rows.value(4), rows.value(5)};
}

const QString &selectAll()
{
    static const QString statement = u"select * from "_s + kReaderTable;
    return statement;
}

} // namespace

bool ReadersTable::lookup(const QString &cardNumber, std::optional<ReaderRecord> &found)
{
    // Only the first row of a card number counts.
    static const QString statement =
        selectAll() + u" where "_s + column::kCardNumber + u" = ? order by rowid limit 1"_s;
    // Cleared first so that a failed read never leaves a previous caller's reader in `found`.
    found.reset();
    std::optional<TableRows> rows =
        TableRows::open(m_database, statement, {cardNumber}, readerColumns());
    if (!rows)
        return false;
    // No row still returns true with `found` empty: the read worked and the card simply has no
    // reader.
    if (rows->next())
        found = readerOf(*rows);
    return true;
}

std::optional<ReaderRecord> ReadersTable::find(const QString &cardNumber)
{
    std::optional<ReaderRecord> found;
    // The success flag is dropped, so a failed read and a missing reader both come back empty.
    lookup(cardNumber, found);
    return found;
}

std::optional<TableRows> ReadersTable::rows()
{
    static const QString statement = selectAll() + u" order by rowid"_s;
    return TableRows::open(m_database, statement, {}, readerColumns());
}

std::optional<TableRows> ReadersTable::listed()
{
    // The same statement as `rows()`, but only five column names are handed to `TableRows`,
    // leaving the titles out.
    static const QString statement = selectAll() + u" order by rowid"_s;
    return TableRows::open(m_database, statement, {},
                           {column::kClass, column::kName, column::kCardNumber,
                            column::kBookNumbers, column::kLendingDates});
}

std::optional<QList<ReaderRecord>> ReadersTable::all()
{
    std::optional<TableRows> rows = this->rows();
    if (!rows || !rows->count())
        return std::nullopt;
    QList<ReaderRecord> readers;
    readers.reserve(rows->total());
    // Readers come in rowid order, so a card stored twice appears twice, the older first.
    while (rows->next())
        readers.append(readerOf(*rows));
    return readers;
}

std::optional<QSet<QString>> ReadersTable::cardNumbers()
{
    static const QString statement =
        u"select "_s + column::kCardNumber + u" from "_s + kReaderTable;
    std::optional<TableRows> rows =
        TableRows::open(m_database, statement, {}, {column::kCardNumber});
    if (!rows)
        return std::nullopt;
    QSet<QString> cards;
    // The set collapses a card number stored on several rows into one entry.
    while (rows->next())
        cards.insert(rows->value(0));
    return cards;
}

bool ReadersTable::insert(const ReaderRecord &reader)
{
    // Values bind by position to the six columns in stored order, matching the field order
    // `readerOf` reads back.
    static const QString statement = u"insert into "_s + kReaderTable + u" values(?,?,?,?,?,?)"_s;
    return m_database.execute(statement,
                              {reader.className, reader.name, reader.cardNumber, reader.bookNumbers,
                               reader.lendingDates, reader.titles});
}

bool ReadersTable::remove(const QString &cardNumber)
{
    static const QString statement =
        u"delete from "_s + kReaderTable + u" where "_s + column::kCardNumber + u" = ?"_s;
    // Every row with this card goes, duplicates included.
    return m_database.execute(statement, {cardNumber});
}

namespace {

// A reader holds no book by the loan strings nor by the lent-out table.
// (`not in` over the lent-out table reads it once for the whole statement.)
QString holdingNoBook()
{
    // In SQL a NULL inside a `not in` list makes the test NULL for every card not found in it, so
    // one lent-out row with no card would stop every deletion; the subquery drops NULL cards to
    // avoid that.
    return column::kBookNumbers + u" = '"_s + kNoLoansMarker + u"' and "_s + column::kCardNumber
        + u" not in (select "_s + column::kCardNumber + u" from "_s + kLentTable + u" where "_s
        + column::kCardNumber + u" is not null)"_s;
}

} // namespace

qint64 ReadersTable::removeHoldingNoBook(const QString &cardNumber)
{
    static const QString statement = u"delete from "_s + kReaderTable + u" where "_s
        + column::kCardNumber + u" = ? and "_s + holdingNoBook();
    if (!m_database.execute(statement, {cardNumber}))
        return -1;
    // The rows this delete removed: 0 when the reader holds a book or does not exist.
    return m_database.lastChanges();
}

qint64 ReadersTable::removeAllHoldingNoBook(const QStringList &cardNumbers)
{
    TemporaryKeys cards(m_database, u"待删读者"_s);
    if (!cards.fill(cardNumbers))
        return -1;
    // Not a static, because the temporary table's name comes from `cards` on each call.
    const QString statement = u"delete from "_s + kReaderTable + u" where "_s + column::kCardNumber
        + u" in (select 键 from "_s + cards.table() + u") and "_s + holdingNoBook();
    if (!m_database.execute(statement))
        return -1;
    return m_database.lastChanges();
}

bool ReadersTable::updateLoans(const QString &cardNumber, const LoanStrings &loans)
{
    static const QString statement = u"update "_s + kReaderTable + u" set "_s + column::kBookNumbers
        + u"=?,"_s + column::kLendingDates + u"=?,"_s + column::kTitles + u"=? where "_s
        + column::kCardNumber + u"=?"_s;
    return m_database.execute(statement,
                              {loans.bookNumbers, loans.dates, loans.titles, cardNumber});
}

bool ReadersTable::updateAllLoans(const QList<QPair<QString, LoanStrings>> &loans)
{
    QList<QStringList> rows;
    rows.reserve(loans.size());
    for (const auto &[card, strings] : loans)
        rows << QStringList{card, strings.bookNumbers, strings.dates, strings.titles};
    TemporaryKeys written(m_database, u"读者借书串"_s);
    if (!written.fill(rows, 4))
        return false;
    // Each reader's row is read once and finds its strings by its card.
    const auto from = [&](const QString &value) -> QString {
        // A correlated subquery: for the reader row being updated it picks the value whose key is
        // that row's card number.
        return u"(select "_s + value + u" from "_s + written.table() + u" where 键 = "_s
            + kReaderTable + u'.' + column::kCardNumber + u')';
    };
    const QString statement = u"update "_s + kReaderTable + u" set "_s + column::kBookNumbers
        + u" = "_s + from(u"值1"_s) + u", "_s + column::kLendingDates + u" = "_s + from(u"值2"_s)
        + u", "_s + column::kTitles + u" = "_s + from(u"值3"_s) + u" where "_s + column::kCardNumber
        + u" in (select 键 from "_s + written.table() + u')';
    return m_database.execute(statement);
}

std::optional<QHash<QString, ReaderRecord>> ReadersTable::findAll(const QStringList &cardNumbers)
{
    TemporaryKeys cards(m_database, u"查询读者"_s);
    if (!cards.fill(cardNumbers))
        return std::nullopt;
    const QString statement = selectAll() + u" where "_s + column::kCardNumber
        + u" in (select 键 from "_s + cards.table() + u") order by rowid"_s;
    std::optional<TableRows> rows = TableRows::open(m_database, statement, {}, readerColumns());
    if (!rows)
        return std::nullopt;
    QHash<QString, ReaderRecord> readers;
    while (rows->next()) {
        ReaderRecord reader = readerOf(*rows);
        // Rows arrive in rowid order, so the first row of a card is kept and later duplicates are
        // skipped.
        if (!readers.contains(reader.cardNumber))
            readers.insert(reader.cardNumber, std::move(reader));
    }
    // A step that failed part-way would leave a partial hash, so the whole result is refused.
    if (rows->failed())
        return std::nullopt;
    return readers;
}

bool ReadersTable::updateIdentity(const QString &cardNumber, const QString &className,
                                  const QString &name, const QString &newCardNumber)
{
    static const QString statement = u"update "_s + kReaderTable + u" set "_s + column::kClass
        + u"=?,"_s + column::kName + u"=?,"_s + column::kCardNumber + u"=? where "_s
        + column::kCardNumber + u"=?"_s;
    // Bound order is new class, name, new card, then the old card that selects the rows; every row
    // of the old card changes.
    return m_database.execute(statement, {className, name, newCardNumber, cardNumber});
}

bool ReadersTable::renameClasses(const QList<QPair<QString, QString>> &renames)
{
    TemporaryKeys classes(m_database, u"班别改名"_s);
    if (!classes.fill(renames))
        return false;
    // One statement: every row is read once and sees its class as it was.
    const QString statement = u"update "_s + kReaderTable + u" set "_s + column::kClass
        + u" = (select 值 from "_s + classes.table() + u" where 键 = "_s + kReaderTable + u'.'
        + column::kClass + u") where "_s + column::kClass + u" in (select 键 from "_s
        + classes.table() + u')';
    return m_database.execute(statement);
}

std::optional<QList<QPair<QString, qint64>>> ReadersTable::classSizes()
{
    static const QString statement = u"select "_s + column::kClass + u", count(*) as 人数 from "_s
        + kReaderTable + u" group by "_s + column::kClass + u" order by min(rowid)"_s;
    std::optional<TableRows> rows =
        TableRows::open(m_database, statement, {}, {column::kClass, u"人数"_s});
    if (!rows)
        return std::nullopt;
    QList<QPair<QString, qint64>> sizes;
    while (rows->next())
        sizes.append({rows->value(0), rows->value(1).toLongLong()});
    return sizes;
}

std::optional<qint64> ReadersTable::count()
{
    static const QString statement = u"select count(*) from "_s + kReaderTable;
    return m_database.queryInteger(statement);
}

bool ReadersTable::clear()
{
    return m_database.deleteAllRows(kReaderTable);
}

namespace {

// A string left NULL or empty by hand is not the marker either.
QString holdsLoans()
{
    // `coalesce` turns NULL into '', which differs from '0', so a NULL string counts as holding
    // loans; without it `NULL<>'0'` is NULL and the row would be missed. Any one of the three
    // strings being other than the marker is enough.
    return u" where coalesce("_s + column::kBookNumbers + u",'')<>'0' or coalesce("_s
        + column::kLendingDates + u",'')<>'0' or coalesce("_s + column::kTitles + u",'')<>'0'"_s;
}

} // namespace

std::optional<qint64> ReadersTable::countWithLoans()
{
    static const QString statement = u"select count(*) from "_s + kReaderTable + holdsLoans();
    return m_database.queryInteger(statement);
}

bool ReadersTable::clearAllLoans()
{
    // Only rows matching `holdsLoans()` are rewritten, so readers already on the marker are left
    // untouched and NULL strings become '0'.
    static const QString statement = u"update "_s + kReaderTable + u" set "_s + column::kBookNumbers
        + u"='0',"_s + column::kLendingDates + u"='0',"_s + column::kTitles + u"='0'"_s
        + holdsLoans();
    return m_database.execute(statement);
}

} // namespace songtao
