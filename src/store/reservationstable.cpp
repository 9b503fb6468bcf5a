/*
 * Runs every statement on 预约记录, each reservation picked out by card number, title and author
 * through one shared where clause. Only insert() makes the table, and remove() treats a missing
 * table as done.
 */
#include "store/reservationstable.h"

#include "store/database.h"
#include "store/owntables.h"
#include "store/schema.h"
#include "store/tablerows.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

const QString kHeldBookColumn = u"保留图书"_s;
const QString kHeldUntilColumn = u"保留至"_s;

// The reservation's row: its reader and title.
const QString kWhereReservation = u" where "_s + column::kCardNumber + u" = ? and "_s
    + column::kTitle + u" = ? and "_s + column::kAuthor + u" = ?"_s;

} // namespace

std::optional<QList<ReservationRecord>> ReservationsTable::all()
{
    QList<ReservationRecord> records;
    const bool read = takeOwnTableRows(m_database, kReservationsTable, [&](const TableRows &row) {
        // Positions follow the column order insert() writes.
        records.append(
            {row.value(0), row.value(1), row.value(2), row.value(3), row.value(4), row.value(5)});
    });
    if (!read)
        return std::nullopt;
    return records;
}

bool ReservationsTable::insert(const ReservationRecord &reservation)
{
    // The table is made on the first reservation, so a library that never reserved has no such
    // table.
    if (!ensureOwnTable(m_database, kReservationsTable))
        return false;
    static const QString statement =
        u"insert into "_s + kReservationsTable + u" values(?,?,?,?,?,?)"_s;
    return m_database.execute(statement,
                              {reservation.cardNumber, reservation.title, reservation.author,
                               reservation.reservedOn, reservation.heldBook,
                               reservation.heldUntil});
}

bool ReservationsTable::remove(const ReservationRecord &reservation)
{
    // Without the table there is no reservation to remove, so the call reports success.
    if (!m_database.tableExists(kReservationsTable))
        return true;
    // Every row matching all three values is removed, so two rows with the same reader, title and
    // author go together.
    static const QString statement = u"delete from "_s + kReservationsTable + kWhereReservation;
    return m_database.execute(statement,
                              {reservation.cardNumber, reservation.title, reservation.author});
}

bool ReservationsTable::setHold(const ReservationRecord &reservation, const QString &bookNumber,
                                const QString &until)
{
    // Unlike remove(), no check for the table comes first; the update goes straight to execute().
    static const QString statement = u"update "_s + kReservationsTable + u" set "_s
        + kHeldBookColumn + u" = ?, "_s + kHeldUntilColumn + u" = ?"_s + kWhereReservation;
    // The values follow the placeholders in order: the two set columns first, then the three of
    // the where clause.
    return m_database.execute(
        statement,
        {bookNumber, until, reservation.cardNumber, reservation.title, reservation.author});
}

} // namespace songtao
