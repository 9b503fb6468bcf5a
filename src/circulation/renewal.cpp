#include "circulation/renewal.h"

#include "circulation/circulation.h"
#include "circulation/loanstrings.h"
#include "circulation/reservations.h"
#include "common/clock.h"
#include "common/datetimetext.h"
#include "common/dialogs.h"
#include "common/numbertext.h"
#include "store/database.h"
#include "store/duedatestable.h"
#include "store/lenttable.h"
#include "store/readerstable.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

LoanRenewals loanRenewals(const QList<RenewalRecord> &history, const QString &bookNumber,
                          const QString &cardNumber, const QString &lendingDate)
{
    // The last renewal that wrote this date for this reader and book is the
    // loan's latest; a row of an older loan of the same book never matches
    // both the card and the date the strings hold now.
    for (auto record = history.crbegin(); record != history.crend(); ++record)
        if (record->bookNumber == bookNumber && record->cardNumber == cardNumber
            && record->renewedOn == lendingDate && record->returnedOn.isEmpty())
            return {record->count, record->lentOn};
    return {0, lendingDate};
}

QString renewalRefusal(const LendingRules &rules, int renewedSoFar, bool overdue,
                       bool reservedByOther)
{
    if (rules.renewals == 0)
        return u"按规定图书不能续借！"_s;
    if (renewedSoFar >= rules.renewals)
        return u"该图书已续借 "_s + integerText(renewedSoFar) + u" 次，按规定每次借阅最多续借 "_s
            + integerText(rules.renewals) + u" 次，不能再续借！"_s;
    if (reservedByOther)
        return u"该书已有其他读者预约，不能续借，请按期归还！"_s;
    if (overdue && !rules.overdueMayBorrow)
        return u"该图书已超期，按规定须先还书，不能续借！"_s;
    return {};
}

QString renewalsText(int count)
{
    return count > 0 ? u"已续借 "_s + integerText(count) + u" 次"_s : QString();
}

CirculationOutcome Circulation::renewFrom(const QString &cardNumber, const QString &bookNumber)
{
    startAction();
    if (const int index = shownLoanIndex(cardNumber, bookNumber); index >= 0)
        renewStored(cardNumber, m_shownRows[index]);
    return m_lastOutcome;
}

CirculationFocus Circulation::renewSelected(const QString &cardNumber, int selectedRow,
                                            const QString &typedBook)
{
    startAction();
    // The librarian has just scanned the book, or the reader has one book
    // out: nothing to choose.
    if (selectedRow < 0 && !typedBook.isEmpty()) {
        for (int i = 0; i < m_shownOrder.size(); ++i)
            if (m_shownRows[m_shownOrder[i]].bookNumber == typedBook)
                selectedRow = i;
    }
    if (selectedRow < 0 && m_shownOrder.size() == 1)
        selectedRow = 0;
    CirculationFocus focus = CirculationFocus::None;
    if (const int index = selectedLoanIndex(cardNumber, selectedRow, focus); index >= 0)
        renewStored(cardNumber, m_shownRows[index]);
    return focus;
}

void Circulation::renewStored(const QString &cardNumber, const LoanRow &shown)
{
    const QString &bookNumber = shown.bookNumber;
    const auto fail = [&](const QString &message) {
        failWrite(message, kNoticeTitle);
        showReaderLoans(cardNumber);
    };
    const auto refuseNow = [&](const QString &message) {
        m_database.rollbackTransaction();
        showReaderLoans(cardNumber);
        refuse(message, CirculationFocus::None, true);
    };
    // As with a return, what the page showed may be old: the loan is read
    // again under the write lock.
    if (!m_database.beginWriteTransaction())
        return fail(m_database.wasBusy() ? kLibraryBusyText
                                         : u"续借记录未能保存，请重新尝试续借！"_s);
    const QDate today = m_clock.now().date();
    std::optional<ReaderRecord> reader;
    if (!ReadersTable(m_database).lookup(cardNumber, reader))
        return fail(u"读取读者数据失败，请重新尝试续借！"_s);
    const QList<LoanRow> stored =
        reader ? loanRows(*reader, today, readDueDates(m_database)) : QList<LoanRow>();
    const int index = positionNow(stored, shown);
    std::optional<LentRecord> lent;
    if (!LentTable(m_database).find(bookNumber, lent))
        return fail(u"读取借出数据失败，请重新尝试续借！"_s);
    // Only the loan 借出数据 names this reader for can be renewed; a stale
    // item of the list is no loan.
    if (index < 0 || !lent || !lent->isOut() || lent->cardNumber != cardNumber)
        return refuseNow(u"该读者没有借阅此图书："_s + bookNumber);
    const std::optional<QList<RenewalRecord>> history = RenewalsTable(m_database).all();
    const std::optional<bool> reserved = reservedByOther(m_database, bookNumber, cardNumber);
    if (!history || !reserved)
        return fail(u"读取续借记录失败，请重新尝试续借！"_s);
    const LoanRow &loan = stored[index];
    const LoanRenewals renewals = loanRenewals(*history, bookNumber, cardNumber, loan.lendingDate);
    const LendingRules rules = readLendingRules(m_database);
    const QString refusal = renewalRefusal(rules, renewals.count, isOverdue(loan), *reserved);
    if (!refusal.isEmpty())
        return refuseNow(refusal);

    // The loan strings date the loan by the renewal day, as an earlier
    // version would read a lending of that day; the report keeps the one
    // lending, and the history ties the two.
    const QString renewedOn = dateText(today);
    const QString dueDate = dateText(today.addDays(rules.loanPeriodDays));
    QStringList books, dates, titles;
    for (int i = 0; i < stored.size(); ++i) {
        books << stored[i].bookNumber;
        dates << (i == index ? renewedOn : stored[i].lendingDate);
        titles << stored[i].title;
    }
    if (!ReadersTable(m_database)
             .updateLoans(cardNumber,
                          {joinLoanItems(books), joinLoanItems(dates), joinLoanItems(titles)}))
        return fail(u"更新读者数据失败"_s);
    if (!DueDatesTable(m_database).record(bookNumber, {cardNumber, renewedOn, dueDate}))
        return fail(u"记录应还日期失败，请重新尝试续借！"_s);
    if (!RenewalsTable(m_database)
             .insert({bookNumber,
                      cardNumber,
                      renewals.lentOn,
                      renewedOn,
                      dueDate,
                      renewals.count + 1,
                      {}}))
        return fail(u"记录续借失败，请重新尝试续借！"_s);
    if (!m_database.commitTransaction())
        return fail(u"续借记录未能保存，请重新尝试续借！"_s);
    showReaderLoans(cardNumber);
    m_view.showAvailability(u"续借成功！应还日期："_s
                            + today.addDays(rules.loanPeriodDays).toString(u"yyyy-MM-dd"_s));
}

} // namespace songtao
