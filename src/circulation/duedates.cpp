/*
 * Works out when each open loan is due, and pins those dates down. DueDates uses a date stored for
 * the book when one matches the loan, and otherwise adds the loan period to the lending date.
 * readDueDates builds it from the rules and the stored rows. fixOpenDueDates writes a stored row
 * for each open loan whose date is not yet stored as computed.
 */
#include "circulation/duedates.h"

#include "circulation/lendingrules.h"
#include "circulation/loandisplay.h"
#include "common/datetimetext.h"
#include "store/lenttable.h"
#include "store/readerrecord.h"
#include "store/readerstable.h"
#include "store/schema.h"

namespace songtao {

QDate DueDates::dueDate(const QString &bookNumber, const QString &cardNumber,
                        const QString &lendingDate, QDate lentOn) const
{
    const auto found = m_fixed.constFind(bookNumber);
    // Both the card and the lending text must match, so a row left by an earlier loan of the same
    // book is ignored; an unreadable stored date also falls through to the period.
    if (found != m_fixed.cend() && found->cardNumber == cardNumber
        && found->lendingDate == lendingDate) {
        const QDateTime due = parseDateTimeText(found->dueDate);
        if (due != invalidDateTime())
            return due.date();
    }
    // Example: lent on the 3rd with a 5-day period, the loan is due on the 8th.
    return lentOn.addDays(m_loanPeriodDays);
}

DueDates readDueDates(Database &database)
{
    const int period = readLendingRules(database).loanPeriodDays;
    std::optional<QHash<QString, DueDateRecord>> fixed = DueDatesTable(database).all();
    return DueDates(period, fixed ? std::move(*fixed) : QHash<QString, DueDateRecord>());
}

bool fixOpenDueDates(Database &database, int loanPeriodDays)
{
    const std::optional<QHash<QString, QString>> out = LentTable(database).booksOut();
    const std::optional<QList<ReaderRecord>> readers = ReadersTable(database).all();
    DueDatesTable table(database);
    std::optional<QHash<QString, DueDateRecord>> fixed = table.all();
    if (!out || !readers || !fixed)
        return false;
    const DueDates dueDates(loanPeriodDays, *fixed);
    for (const ReaderRecord &reader : *readers) {
        if (reader.bookNumbers == kNoLoansMarker)
            continue;
        for (const LoanRow &loan : loanRows(reader, QDate(), dueDates)) {
            // Skips loans that show no due date, and books that the lent-out table records for
            // another card or not at all.
            if (loan.dueDate.isEmpty() || out->value(loan.bookNumber) != reader.cardNumber)
                continue;
            const DueDateRecord record{reader.cardNumber, loan.lendingDate, loan.dueDate};
            // A row already stored as computed is not written again; the first failed write ends
            // the loop with false.
            if (fixed->value(loan.bookNumber) == record)
                continue;
            if (!table.record(loan.bookNumber, record))
                return false;
        }
    }
    return true;
}

} // namespace songtao
