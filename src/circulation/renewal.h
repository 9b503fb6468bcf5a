#pragma once

#include "circulation/lendingrules.h"
#include "store/renewalstable.h"

#include <QList>
#include <QString>

namespace songtao {

// The renewals of one open loan, read from the renewal history: the loan of
// `bookNumber` to `cardNumber` whose loan strings date it `lendingDate`.
struct LoanRenewals
{
    int count = 0;
    QString lentOn; // the lending they renew (`lendingDate` when none)
};
LoanRenewals loanRenewals(const QList<RenewalRecord> &history, const QString &bookNumber,
                          const QString &cardNumber, const QString &lendingDate);

// Why the rules refuse one more renewal of a loan renewed `renewedSoFar`
// times, or nothing when they allow it.
QString renewalRefusal(const LendingRules &rules, int renewedSoFar, bool overdue,
                       bool reservedByOther);

// "已续借 n 次", or empty for a loan never renewed.
QString renewalsText(int count);

} // namespace songtao
