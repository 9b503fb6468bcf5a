#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace songtao {

class Database;

// Readers waiting for a title (预约记录: one row per reader and title, in
// queue order). A row holding a copy names it and the last day it is kept
// for the reader. Made by the first reservation.
inline const QString kReservationsTable = QStringLiteral("预约记录");

struct ReservationRecord
{
    QString cardNumber;
    QString title;
    QString author;
    QString reservedOn;
    QString heldBook; // empty while the reader waits
    QString heldUntil; // the hold's last day, as dateText() writes it

    friend bool operator==(const ReservationRecord &, const ReservationRecord &) = default;
};

// Every statement on 预约记录. A reservation is named by its reader and title.
class ReservationsTable
{
public:
    explicit ReservationsTable(Database &database) : m_database(database) { }

    // Every row in queue order; empty without the table; nothing when it
    // cannot be read.
    std::optional<QList<ReservationRecord>> all();
    // Queues the reservation last, making the table first if needed.
    bool insert(const ReservationRecord &reservation);
    bool remove(const ReservationRecord &reservation);
    // Sets (or, with empty texts, clears) the copy held for the reservation.
    bool setHold(const ReservationRecord &reservation, const QString &bookNumber,
                 const QString &until);

private:
    Database &m_database;
};

} // namespace songtao
