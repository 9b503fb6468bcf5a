#pragma once

#include "store/duedatestable.h"

#include <QDate>
#include <QHash>
#include <QString>

namespace songtao {

class Database;

// Days a book may stay out unless the school set another loan period.
inline constexpr int kDefaultLoanPeriodDays = 5;

// When each open loan is due: the date fixed when it was lent, or, for a
// loan that has none (lent by an earlier version of the program), its
// lending date plus the loan period in force now.
class DueDates
{
public:
    explicit DueDates(int loanPeriodDays = kDefaultLoanPeriodDays,
                      QHash<QString, DueDateRecord> fixed = {})
        : m_loanPeriodDays(loanPeriodDays), m_fixed(std::move(fixed))
    { }

    // The due date of the book lent to the card on `lendingDate` (the loan
    // strings' text of it, `lentOn` the date it names). A fixed date counts
    // only for the same card and lending: a row left by a loan that ended
    // outside this program is not taken for a later one.
    QDate dueDate(const QString &bookNumber, const QString &cardNumber, const QString &lendingDate,
                  QDate lentOn) const;

    int loanPeriodDays() const { return m_loanPeriodDays; }

private:
    int m_loanPeriodDays;
    QHash<QString, DueDateRecord> m_fixed;
};

// The library's due dates under its rules; the period alone when the fixed
// dates cannot be read.
DueDates readDueDates(Database &database);

// Inside the caller's write transaction: every open loan without a fixed
// due date gets the one `loanPeriodDays` gives it, so that a change of the
// period applies to later lendings only.
bool fixOpenDueDates(Database &database, int loanPeriodDays);

} // namespace songtao
