#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace songtao {

class Database;

// The due date each open loan was given when it was lent (借出期限: one row
// per book out). The loan strings keep only the lending date, and a due
// date worked out from today's loan period would move whenever the school
// changes the period. Made by the first lending that writes it, so files
// that were only opened keep their shape.
inline const QString kDueDatesTable = QStringLiteral("借出期限");

struct DueDateRecord
{
    QString cardNumber;
    QString lendingDate; // as the loan strings write it
    QString dueDate; // as the loan list writes it

    friend bool operator==(const DueDateRecord &, const DueDateRecord &) = default;
};

// Every statement on 借出期限.
class DueDatesTable
{
public:
    explicit DueDatesTable(Database &database) : m_database(database) { }

    // Every row by book number; empty without the table; nothing when it
    // cannot be read.
    std::optional<QHash<QString, DueDateRecord>> all();
    // Replaces the book's row (the caller's transaction keeps it with the
    // lending it belongs to).
    bool record(const QString &bookNumber, const DueDateRecord &due);
    // The book came back; writes nothing when there is no table.
    bool release(const QString &bookNumber);
    // The same for many books in one statement.
    bool releaseAll(const QStringList &bookNumbers);
    // Every row goes (the loans were cleared).
    bool clear();

private:
    bool ensureTable();

    Database &m_database;
};

} // namespace songtao
