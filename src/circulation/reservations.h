#pragma once

#include "store/reservationstable.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace songtao {

class Clock;
class Database;

// A title as readers reserve it: any copy with the same title and author
// will do.
struct TitleKey
{
    QString title;
    QString author;

    friend bool operator==(const TitleKey &, const TitleKey &) = default;
};

// The title and author of the book with this number; nothing when there is
// no such book or it cannot be read.
std::optional<TitleKey> titleKeyOf(Database &database, const QString &bookNumber);

// "预约：请留给 班别 姓名（借书证号）"
QString holdNoticeText(const QString &className, const QString &name, const QString &cardNumber);

// The hold of `record` is still on as of `today` (any hold, for an invalid
// date).
bool holdsOn(const ReservationRecord &record, QDate today);

// The reservations as they stand once every hold that ran out before
// `today` is passed on: to the next reader waiting for the title, kept for
// them `holdDays` from the day after the last hold ended, or back to the
// shelf. The stored rows change
// the same way at the counter's next write (settleExpiredHolds); what is
// read alone (search results, `books`) shows the state of today already.
QList<ReservationRecord> settledReservations(QList<ReservationRecord> records, QDate today,
                                             int holdDays);

// The following run inside the caller's write transaction; false when a
// statement failed (the caller rolls back).

// Holds that ran out before `today` end: each copy goes to the next reader
// waiting for its title (kept for them from today) or back to the shelf.
bool settleExpiredHolds(Database &database, QDate today);
// The book just came back: when a reader waits for its title, the first in
// the queue gets it held (the hold days of the rules from today) and
// `notice` says whom to keep it for; otherwise `notice` is left empty.
bool holdReturnedBook(Database &database, QDate today, const QString &bookNumber, QString &notice);
// Why the book may not be lent to `cardNumber` because it is held for
// another reader (empty when it may); nothing when it cannot be read.
std::optional<QString> holdRefusal(Database &database, QDate today, const QString &bookNumber,
                                   const QString &cardNumber);
// The reader borrowed a copy of a title they reserved: the reservation
// ends, and a different copy it held goes to the next reader.
bool endReservationOnLending(Database &database, QDate today, const QString &cardNumber,
                             const QString &bookNumber);
// Another reader has reserved the title of this book (a renewal would keep
// it from them); nothing when it cannot be read.
std::optional<bool> reservedByOther(Database &database, const QString &bookNumber,
                                    const QString &cardNumber);

// Read alone: the copies held as of `today` (see settledReservations; as
// stored for an invalid date) and the card each is kept for.
std::optional<QHash<QString, QString>> heldCopies(Database &database, QDate today);

// One reservation as the list shows it.
struct ReservationLine
{
    QString cardNumber;
    QString className;
    QString name;
    QString title;
    QString author;
    QDate reservedOn;
    QString heldBook; // the copy to put aside, or empty
    QDate heldUntil;

    // "等待", or "保留至 YYYY-MM-DD".
    QString stateText() const;
};

// Below the list: how many wait and how many copies to put aside.
QString reservationsSummary(const QList<ReservationLine> &lines);
// Asked before a reservation of the list is cancelled; says where a copy it
// holds goes.
QString cancelQuestion(const ReservationLine &line);

enum class ReservationResult { Done, Refused, Failed };
struct ReservationOutcome
{
    ReservationResult result = ReservationResult::Done;
    QString message;
};

// Reservations at the counter, each its own write transaction.
class Reservations
{
public:
    Reservations(Database &database, const Clock &clock) : m_database(database), m_clock(clock) { }

    // Queues the reader for the title of `bookNumber`. Refused while a copy
    // is on the shelf (it can be lent now), or when the reader holds or has
    // reserved the title already.
    ReservationOutcome reserve(const QString &cardNumber, const QString &bookNumber);
    // Ends the reader's reservation of the title of `bookNumber`; a copy it
    // held goes to the next reader.
    ReservationOutcome cancel(const QString &cardNumber, const QString &bookNumber);
    // The same for a line of the list, which names the title, not a copy.
    ReservationOutcome cancel(const ReservationLine &line);
    // Every reservation in queue order (expired holds settled first);
    // nothing when they cannot be read.
    std::optional<QList<ReservationLine>> list();

private:
    ReservationOutcome cancelTitle(const QString &cardNumber, const TitleKey &key);
    ReservationOutcome failed(const QString &message);
    ReservationOutcome refused(const QString &message);

    Database &m_database;
    const Clock &m_clock;
};

} // namespace songtao
