#pragma once

#include <QString>

#include <optional>

namespace songtao {

class Clock;
class Database;
class Dialogs;
class Session;

enum class ClearTarget { Books, Readers, LentBooks };

// What a clearing deletes, counted before the librarian is asked.
struct ClearPlan
{
    ClearTarget target = ClearTarget::Books;
    qint64 rows = 0; // rows of the table emptied
    // Loans only: books out now, and readers whose loan strings go with them.
    qint64 openLoans = 0;
    qint64 readersWithLoans = 0;
};

// Nothing when the tables cannot be counted.
std::optional<ClearPlan> planClearing(ClearTarget target, Database &database);
// The question asked before the clearing: what goes, in numbers, and that
// a backup comes first.
QString clearingQuestion(const ClearPlan &plan);

struct ClearOutcome
{
    bool cleared = false;
    QString message; // what the librarian is told, success included
    QString backupPath; // the backup made first, when one was made
};

// Backs the library up, then empties the table. Clearing the loans also
// sets every reader's loan strings to "no loans", and drops the due dates
// fixed at lending, in the same transaction:
// left behind, they would list books that no return can take back, since
// a return looks the loan up in the table just emptied. (Refusing while
// any loan is open was the other choice; it would leave the step useless
// for what it is for, starting the loans afresh, and the backup keeps what
// was deleted.)
ClearOutcome runClearing(ClearTarget target, Session &session, const Clock &clock);

// The data page's clearing: counts, asks with Cancel as the default, clears,
// tells the outcome. True when the table was emptied.
bool clearTable(ClearTarget target, Session &session, Dialogs &dialogs, const Clock &clock);

} // namespace songtao
