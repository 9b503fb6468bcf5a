/*
 * Turns a reader's three stored loan strings into LoanRow values for display, building each row by
 * the same index across the parallel item lists. Helpers over those rows find where a shown loan
 * sits now, test for overdue, put overdue rows first and write a one-line reader summary.
 */
#include "circulation/loandisplay.h"

#include "circulation/loanstrings.h"
#include "common/datetimetext.h"
#include "common/numbertext.h"
#include "store/readerrecord.h"
#include "store/schema.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

QList<LoanRow> loanRows(const ReaderRecord &reader, QDate today, const DueDates &dueDates)
{
    const QStringList books = loanItems(reader.bookNumbers);
    const QStringList dates = loanItems(reader.lendingDates);
    const QStringList titles = loanItems(reader.titles);
    QList<LoanRow> rows;
    for (qsizetype k = 0; k < books.size(); ++k) {
        // The "0" no-loans marker is skipped wherever it appears, not only when it is the sole
        // item.
        if (books[k] == kNoLoansMarker)
            continue;
        // value(k) yields an empty string when the title or date list is shorter than the book
        // list.
        LoanRow row{books[k], titles.value(k), dates.value(k), {}, {}};
        const QDateTime lent = parseDateTimeText(row.lendingDate);
        // An unreadable lending date leaves the due date and days left empty; the row is still
        // shown.
        if (lent != invalidDateTime()) {
            const QDate due =
                dueDates.dueDate(row.bookNumber, reader.cardNumber, row.lendingDate, lent.date());
            row.dueDate = dateText(due);
            // Example: with a due date two days before today, daysTo gives -2 and the text "-2",
            // which isOverdue reads as overdue.
            row.daysLeft = integerText(today.daysTo(due));
        }
        rows.append(row);
    }
    return rows;
}

int positionNow(const QList<LoanRow> &stored, const LoanRow &shown)
{
    for (int i = 0; i < stored.size(); ++i)
        if (stored[i].bookNumber == shown.bookNumber && stored[i].lendingDate == shown.lendingDate)
            return i;
    // Fallback: the same book under a different lending date still counts as the same loan.
    for (int i = 0; i < stored.size(); ++i)
        if (stored[i].bookNumber == shown.bookNumber)
            return i;
    return -1;
}

bool isOverdue(const LoanRow &row)
{
    return !row.daysLeft.isEmpty() && row.daysLeft.startsWith(u'-');
}

QList<int> overdueFirstOrder(const QList<LoanRow> &rows)
{
    QList<int> order;
    order.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        if (isOverdue(rows[i]))
            order << i;
    for (int i = 0; i < rows.size(); ++i)
        if (!isOverdue(rows[i]))
            order << i;
    return order;
}

QString readerSummary(const ReaderRecord &reader, qsizetype loanCount)
{
    return u"班别："_s + reader.className + u"  姓名："_s + reader.name + u"  已借图书："_s
        + integerText(loanCount) + u" 本"_s;
}

} // namespace songtao
