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
    // How long the scan page keeps its current reader without a scan: long
    // enough for one pupil's pile, short enough that the next pupil's books
    // never go on the previous card.
    int readerIdleSeconds = 60;
    // Times one loan may be renewed; 0: no renewals.
    int renewals = 1;
    // Days a returned copy of a reserved title waits for its reader.
    int holdDays = 3;

    friend bool operator==(const LendingRules &, const LendingRules &) = default;
};

// Longest loan period the settings accept, in days (about three years).
inline constexpr int kMaxLoanPeriodDays = 999;
// The range the scan page's pause accepts, in seconds.
inline constexpr int kMinReaderIdleSeconds = 10;
inline constexpr int kMaxReaderIdleSeconds = 3600;
inline constexpr int kMaxRenewals = 99;
inline constexpr int kMaxHoldDays = 99;

// The rules stored in the library's file; the defaults for each one that
// was never saved (every file of an earlier version) or cannot be read.
LendingRules readLendingRules(Database &database);
// Stores all the rules in one transaction; the settings table is made by
// the first save.
bool saveLendingRules(Database &database, const LendingRules &rules);

// Why the rules refuse one more book to a reader holding `loans`, or
// nothing when they allow it.
QString lendingRefusal(const LendingRules &rules, const QList<LoanRow> &loans);

} // namespace songtao
