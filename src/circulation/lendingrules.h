#pragma once

#include "circulation/loandisplay.h"

#include <QList>
#include <QString>

namespace songtao {

class Database;

// What a school decides about lending. The defaults are the rules the
// library always had: five days, any number of books, overdue or not.
struct LendingRules
{
    int loanPeriodDays = kDefaultLoanPeriodDays;
    int maxBooks = 0; // 0: no limit
    bool overdueMayBorrow = true;

    friend bool operator==(const LendingRules &, const LendingRules &) = default;
};

// Longest loan period the settings accept, in days (about three years).
inline constexpr int kMaxLoanPeriodDays = 999;

// The rules stored in the library's file; the defaults for each one that
// was never saved (every file of an earlier version) or cannot be read.
LendingRules readLendingRules(Database &database);
// Stores all three rules in one transaction; the settings table is made by
// the first save.
bool saveLendingRules(Database &database, const LendingRules &rules);

// Why the rules refuse one more book to a reader holding `loans`, or
// nothing when they allow it.
QString lendingRefusal(const LendingRules &rules, const QList<LoanRow> &loans);

} // namespace songtao
