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
    if (!m_database.tableExists(kReservationsTable))
        return records;
    static const QString statement =
        u"select * from "_s + kReservationsTable + u" order by rowid"_s;
    const OwnTable *table = ownTable(kReservationsTable);
    std::optional<TableRows> rows = TableRows::open(m_database, statement, {}, table->columns());
    if (!rows)
        return std::nullopt;
    while (rows->next())
        records.append({rows->value(0), rows->value(1), rows->value(2), rows->value(3),
                        rows->value(4), rows->value(5)});
    if (rows->failed())
        return std::nullopt;
    return records;
}

bool ReservationsTable::insert(const ReservationRecord &reservation)
{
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
    if (!m_database.tableExists(kReservationsTable))
        return true;
    static const QString statement = u"delete from "_s + kReservationsTable + kWhereReservation;
    return m_database.execute(statement,
                              {reservation.cardNumber, reservation.title, reservation.author});
}

bool ReservationsTable::setHold(const ReservationRecord &reservation, const QString &bookNumber,
                                const QString &until)
{
    static const QString statement = u"update "_s + kReservationsTable + u" set "_s
        + kHeldBookColumn + u" = ?, "_s + kHeldUntilColumn + u" = ?"_s + kWhereReservation;
    return m_database.execute(
        statement,
        {bookNumber, until, reservation.cardNumber, reservation.title, reservation.author});
}

} // namespace songtao
