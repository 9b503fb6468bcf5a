#pragma once

#include "circulation/duedates.h"

#include <QDate>
#include <QList>
#include <QString>

namespace songtao {

struct ReaderRecord;

// One row of the loan list: the stored items as they are, and what follows
// from the lending date. An item that is no date leaves the last two empty.
struct LoanRow
{
    QString bookNumber;
    QString title;
    QString lendingDate;
    QString dueDate;
    QString daysLeft;
    int renewals = 0; // times the loan was renewed

    friend bool operator==(const LoanRow &, const LoanRow &) = default;
};

// The reader's loans in lending order, as of `today`, each due when
// `dueDates` says. Stored strings whose items do not line up still show
// what they hold; missing items are empty.
QList<LoanRow> loanRows(const ReaderRecord &reader, QDate today,
                        const DueDates &dueDates = DueDates());

// Where a loan shown earlier is in the reader's loans as stored now: the
// same book lent on the same day, else the same book; -1 when gone.
int positionNow(const QList<LoanRow> &stored, const LoanRow &shown);

// Past its due date (days left below zero).
bool isOverdue(const LoanRow &row);

// The positions of `rows` in the order a list shows them: overdue loans
// first, each group in lending order.
QList<int> overdueFirstOrder(const QList<LoanRow> &rows);

// "班别：" class "  姓名：" name "  已借图书：" count " 本"
QString readerSummary(const ReaderRecord &reader, qsizetype loanCount);

} // namespace songtao
