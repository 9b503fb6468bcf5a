/*
 * Counts a library's rows by the columns that name them, running one grouped select per table
 * through TableRows and filling the three hashes of a LibraryTally. Keys are the stored bytes as
 * the rows hand them over. A statement that cannot be opened or stops early makes the whole tally
 * nothing.
 */
#include "store/librarytally.h"

#include "store/schema.h"
#include "store/tablerows.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// Joins the four parts of a lending key into one hash key, so that year "a" with book "bc" never
// meets year "ab" with book "c".
constexpr char kKeySeparator = '\x1f'; // in no stored text of ours

// Adds one entry per distinct value of `column`, keyed by its bytes, with how many rows hold it;
// false when the statement cannot be opened or its rows stop early.
bool countBy(Database &database, const QString &table, const QString &column,
             QHash<QByteArray, qint64> &counts)
{
    const QString statement =
        u"select "_s + column + u", count(*) as n from "_s + table + u" group by "_s + column;
    std::optional<TableRows> rows = TableRows::open(database, statement, {}, {column, u"n"_s});
    if (!rows)
        return false;
    while (rows->next())
        counts.insert(rows->bytes(0), rows->value(1).toLongLong());
    return !rows->failed();
}

bool countLendings(Database &database, QHash<QByteArray, LibraryTally::Lendings> &counts)
{
    const QString key = column::kYear + u", "_s + column::kBookNumber + u", "_s + column::kBorrower
        + u", "_s + column::kLentOn;
    // A comparison is a number on the file but a boolean on a server, which
    // does not add booleans up: the case gives a number on both.
    const QString statement = u"select "_s + key + u", count(*) as n, sum(case when coalesce("_s
        + column::kReturnedOn + u",'') <> '' then 1 else 0 end) as r from "_s + kReportTable
        + u" group by "_s + key;
    std::optional<TableRows> rows = TableRows::open(
        database, statement, {},
        {column::kYear, column::kBookNumber, column::kBorrower, column::kLentOn, u"n"_s, u"r"_s});
    if (!rows)
        return false;
    // Each group's key is its year, book number, borrower and lending date joined by the
    // separator; n counts all its lendings and r those with a return date that is not empty.
    while (rows->next()) {
        QByteArray name = rows->bytes(0);
        for (qsizetype i = 1; i < 4; ++i)
            name += kKeySeparator + rows->bytes(i);
        counts.insert(name, {rows->value(4).toLongLong(), rows->value(5).toLongLong()});
    }
    return !rows->failed();
}

} // namespace

std::optional<LibraryTally> tallyLibrary(Database &database)
{
    LibraryTally tally;
    // The three counts run in this order and stop at the first failure, so a partly filled tally
    // is never returned.
    if (!countBy(database, kBookTable, column::kBookNumber, tally.books)
        || !countBy(database, kReaderTable, column::kCardNumber, tally.readers)
        || !countLendings(database, tally.lendings))
        return std::nullopt;
    return tally;
}

} // namespace songtao
