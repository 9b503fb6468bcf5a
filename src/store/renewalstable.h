#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace songtao {

class Database;

// Every renewal of a loan (续借记录: one row per renewal, kept after the
// return). A renewal writes the renewal day into the reader's loan strings,
// as an earlier version would read a new lending, but no row of 借阅报表:
// the lending it renews is counted once. The row ties the renewed loan to
// that lending. Made by the first renewal.
inline const QString kRenewalsTable = QStringLiteral("续借记录");

struct RenewalRecord
{
    QString bookNumber;
    QString cardNumber;
    QString lentOn; // the lending renewed, as its report row dates it
    QString renewedOn; // the date the loan strings hold since
    QString dueDate;
    int count = 0; // this loan's renewals so far, this one included
    QString returnedOn; // empty while the loan is open

    friend bool operator==(const RenewalRecord &, const RenewalRecord &) = default;
};

// Every statement on 续借记录.
class RenewalsTable
{
public:
    explicit RenewalsTable(Database &database) : m_database(database) { }

    // Every row in the order written; empty without the table; nothing when
    // it cannot be read.
    std::optional<QList<RenewalRecord>> all();
    // Adds the renewal, making the table first if needed.
    bool insert(const RenewalRecord &renewal);
    // The book came back: its open renewals are closed, so that a later
    // loan of the same book, reader and day is not taken for the renewed
    // one. Writes nothing without the table.
    bool markReturned(const QString &bookNumber, const QString &returnedOn);

private:
    Database &m_database;
};

} // namespace songtao
