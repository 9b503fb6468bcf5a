#include "circulation/circulation.h"

#include "circulation/lendingrules.h"
#include "circulation/loanstrings.h"
#include "circulation/renewal.h"
#include "circulation/reservations.h"
#include "common/cleankey.h"
#include "common/clock.h"
#include "common/datetimetext.h"
#include "common/dialogs.h"
#include "readers/readerregister.h"
#include "store/bookstable.h"
#include "store/bookstatustable.h"
#include "store/database.h"
#include "store/duedatestable.h"
#include "store/lendingreaderstable.h"
#include "store/lenttable.h"
#include "store/readerstable.h"
#include "store/renewalstable.h"
#include "store/reporttable.h"
#include "store/schema.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

bool Circulation::showReaderLoans(const QString &cardNumber)
{
    m_shownCardNumber = cardNumber;
    m_shownRows.clear();
    m_shownOrder.clear();
    std::optional<ReaderRecord> reader;
    // A reading that failed is no unknown card: the librarian would send a
    // pupil away whose card is fine.
    if (!lookupReader(m_database, cardNumber, reader)) {
        m_view.showLoans(withCause(u"读取读者数据失败"_s), {});
        return false;
    }
    if (!reader) {
        m_view.showLoans(u"无该借书证号！"_s, {});
        return true;
    }
    m_shownRows = loanRows(*reader, m_clock.now().date(), readDueDates(m_database));
    if (const std::optional<QList<RenewalRecord>> history = RenewalsTable(m_database).all())
        for (LoanRow &row : m_shownRows)
            row.renewals =
                loanRenewals(*history, row.bookNumber, cardNumber, row.lendingDate).count;
    m_shownOrder = overdueFirstOrder(m_shownRows);
    m_view.showLoans(readerSummary(*reader, m_shownRows.size()), shownRows());
    return true;
}

void Circulation::startAction()
{
    m_lastOutcome = CirculationOutcome::Done;
    m_lastMessage.clear();
    m_lastHoldNotice.clear();
    m_view.clearLog();
}

int Circulation::shownLoanIndex(const QString &cardNumber, const QString &bookNumber)
{
    // A reading that failed is said as such, never as an unknown card.
    std::optional<ReaderRecord> reader;
    if (!showReaderLoans(cardNumber) || !lookupReader(m_database, cardNumber, reader)) {
        m_lastOutcome = CirculationOutcome::Failed;
        m_lastMessage = withCause(u"读取读者数据失败"_s);
        m_dialogs.notify(m_lastMessage, kNoticeTitle);
        return -1;
    }
    if (!reader) {
        refuse(u"无该借书证号"_s, CirculationFocus::None, true);
        return -1;
    }
    for (int i = 0; i < m_shownRows.size(); ++i)
        if (m_shownRows[i].bookNumber == bookNumber)
            return i;
    refuse(u"该读者没有借阅此图书："_s + bookNumber, CirculationFocus::None, true);
    return -1;
}

int Circulation::selectedLoanIndex(const QString &cardNumber, int selectedRow,
                                   CirculationFocus &focus)
{
    focus = CirculationFocus::None;
    if (selectedRow < 0 || selectedRow >= m_shownOrder.size()
        || m_shownRows[m_shownOrder[selectedRow]].bookNumber.isEmpty()) {
        refuse(u"未选择书本"_s, CirculationFocus::None, true);
        return -1;
    }
    // The list belongs to the reader it was shown for; acting on it for the
    // card now typed would touch another reader's loan.
    if (cardNumber != m_shownCardNumber) {
        focus = refuse(u"你已更改读者借书证号，该图书借阅者证号："_s + m_shownCardNumber,
                       CirculationFocus::CardNumberBox, true);
        return -1;
    }
    return m_shownOrder[selectedRow];
}

QList<LoanRow> Circulation::shownRows() const
{
    QList<LoanRow> rows;
    rows.reserve(m_shownOrder.size());
    for (int index : m_shownOrder)
        rows << m_shownRows[index];
    return rows;
}

LentStatus Circulation::checkAvailability(const QString &bookNumber, QString &title)
{
    if (title.isEmpty())
        title = BooksTable(m_database).titleOf(bookNumber);
    if (title.isEmpty())
        return LentStatus::Missing;

    std::optional<LentRecord> lent;
    if (!LentTable(m_database).find(bookNumber, lent))
        return LentStatus::Missing;
    if (!lent) {
        m_view.showBorrower({});
        return LentStatus::NeverLent;
    }
    const LentStatus status = lent->isOut() ? LentStatus::Out : LentStatus::Returned;
    m_view.showBorrower(status == LentStatus::Out ? u"借阅者证号："_s + lent->cardNumber
                                                  : QString());
    return status;
}

void Circulation::tellHold(const QString &notice)
{
    m_lastHoldNotice = notice;
    if (!notice.isEmpty())
        m_view.showAvailability(notice);
}

bool Circulation::failWrite(const QString &message, const QString &title)
{
    // Nothing of a failed lending or return may become durable, not even
    // through a later commit.
    m_database.rollbackTransaction();
    m_dialogs.notify(withCause(message), title);
    m_lastOutcome = CirculationOutcome::Failed;
    m_lastMessage = message;
    return false;
}

QString Circulation::withCause(const QString &message) const
{
    const QString lost = m_database.lostConnectionNotice();
    return lost.isEmpty() ? message : message + u'\n' + lost;
}

CirculationFocus Circulation::refuse(const QString &message, CirculationFocus focus, bool inBox)
{
    if (inBox)
        m_dialogs.notify(message, kNoticeTitle);
    else
        m_view.showAvailability(message);
    m_lastOutcome = CirculationOutcome::Refused;
    m_lastMessage = message;
    return focus;
}

CirculationFocus Circulation::lend(const QString &cardNumber, const QString &bookNumber)
{
    return lend(cardNumber, bookNumber, {});
}

CirculationFocus Circulation::lend(const QString &cardNumber, const QString &bookNumber,
                                   const QString &knownTitle)
{
    startAction();
    // Whatever the outcome, the panel shows the reader this lending was for,
    // never the one of an earlier action.
    const auto refuseFor = [&](const QString &message, CirculationFocus focus, bool inBox) {
        showReaderLoans(cardNumber);
        return refuse(message, focus, inBox);
    };
    if (bookNumber.isEmpty())
        return refuseFor(u"请输入图书编号"_s, CirculationFocus::BookNumberBox, true);
    if (cardNumber == kNoLoansMarker)
        return refuseFor(kZeroCardNumberText, CirculationFocus::CardNumberBox, true);
    if (const QString refusal = keyRefusal(cardNumber, u"借书证号"_s); !refusal.isEmpty())
        return refuseFor(refusal, CirculationFocus::CardNumberBox, true);
    if (const QString refusal = keyRefusal(bookNumber, u"图书编号"_s); !refusal.isEmpty())
        return refuseFor(refusal, CirculationFocus::BookNumberBox, true);
    std::optional<ReaderRecord> shownReader;
    if (!lookupReader(m_database, cardNumber, shownReader)) {
        failWrite(u"读取读者数据失败，请重新尝试借书操作！"_s, kNoticeTitle);
        return CirculationFocus::None;
    }
    if (!shownReader)
        return refuseFor(u"无该借书证号"_s, CirculationFocus::CardNumberBox, true);
    // The loan strings separate items with "|": such a number would split
    // into two loans and misplace every later one of this reader.
    if (bookNumber.contains(u'|') || bookNumber.contains(u','))
        return refuseFor(u"图书编号中含有“|”或“,”，不能借出！"_s, CirculationFocus::BookNumberBox,
                         true);
    if (bookNumber == kNoLoansMarker)
        return refuseFor(kZeroBookNumberText, CirculationFocus::BookNumberBox, true);

    m_view.showAvailability(u"查询图书是否可借。。。"_s);
    QString title = knownTitle;
    const LentStatus status = checkAvailability(bookNumber, title);
    if (status == LentStatus::Missing)
        return refuseFor(u"无该图书编号！"_s, CirculationFocus::None, false);
    if (status == LentStatus::Out)
        return refuseFor(u"该图书已借出！"_s, CirculationFocus::None, false);
    const std::optional<bool> lost = BookStatusTable(m_database).isLost(bookNumber);
    if (!lost)
        return refuseFor(u"无法读取图书状态，未借出"_s, CirculationFocus::None, true);
    if (*lost)
        return refuseFor(kLostBookText, CirculationFocus::None, false);

    const QDate today = m_clock.now().date();
    const LendingRules rules = readLendingRules(m_database);
    const QString ruleRefusal =
        lendingRefusal(rules, loanRows(*shownReader, today, readDueDates(m_database)));
    if (!ruleRefusal.isEmpty()) {
        m_view.showAvailability(u"不能借出！"_s);
        return refuseFor(ruleRefusal, CirculationFocus::None, true);
    }
    m_view.showAvailability(u"该图书可借！"_s);

    const QString lentOn = dateText(today);
    const auto fail = [&](const QString &message, const QString &boxTitle) {
        failWrite(message, boxTitle);
        showReaderLoans(cardNumber);
        return CirculationFocus::None;
    };
    // A command or another window may have lent the book, or changed this
    // reader's loans, since they were read above: read both again under the
    // write lock and write from what is stored now.
    if (!m_database.beginWriteTransaction())
        return fail(m_database.wasBusy() ? kLibraryBusyText
                                         : u"借书记录未能保存，请重新尝试借书操作！"_s,
                    kNoticeTitle);
    const auto refuseNow = [&](const QString &message, CirculationFocus focus, bool inBox) {
        m_database.rollbackTransaction();
        return refuseFor(message, focus, inBox);
    };
    std::optional<ReaderRecord> reader;
    if (!ReadersTable(m_database).lookup(cardNumber, reader))
        return fail(u"读取读者数据失败，请重新尝试借书操作！"_s, kNoticeTitle);
    if (!reader)
        return refuseNow(u"无该借书证号"_s, CirculationFocus::CardNumberBox, true);
    std::optional<LentRecord> lent;
    if (!LentTable(m_database).find(bookNumber, lent))
        return fail(u"读取借出数据失败，请重新尝试借书操作！"_s, kNoticeTitle);
    if (lent && lent->isOut()) {
        m_view.showBorrower(u"借阅者证号："_s + lent->cardNumber);
        return refuseNow(u"该图书已借出！"_s, CirculationFocus::None, false);
    }
    const QString storedRefusal =
        lendingRefusal(rules, loanRows(*reader, today, readDueDates(m_database)));
    if (!storedRefusal.isEmpty()) {
        m_view.showAvailability(u"不能借出！"_s);
        return refuseNow(storedRefusal, CirculationFocus::None, true);
    }
    // A copy kept for a reader who reserved its title goes to that reader
    // alone while the hold lasts.
    if (!settleExpiredHolds(m_database, today))
        return fail(u"读取预约记录失败，请重新尝试借书操作！"_s, kNoticeTitle);
    const std::optional<QString> heldFor = holdRefusal(m_database, today, bookNumber, cardNumber);
    if (!heldFor)
        return fail(u"读取预约记录失败，请重新尝试借书操作！"_s, kNoticeTitle);
    if (!heldFor->isEmpty()) {
        m_view.showAvailability(u"不能借出！"_s);
        return refuseNow(*heldFor, CirculationFocus::None, true);
    }

    if (!ReadersTable(m_database)
             .updateLoans(cardNumber, withLoanAppended(*reader, bookNumber, lentOn, title)))
        return fail(u"更新读者数据失败"_s, kWarningTitle);
    m_view.showAvailability(u"成功记录所借图书！"_s);

    const QString borrower = reader->className + u' ' + reader->name;
    if (!ReportTable(m_database)
             .insertLending({QString::number(today.year()), bookNumber, title, borrower, lentOn}))
        return fail(u"记录借阅报表失败"_s, kNoticeTitle);
    // The report keeps the class and name of today, which the next school
    // year renames; the card tells the statistics whose lending it was.
    if (!LendingReadersTable(m_database).insert({bookNumber, lentOn, borrower, cardNumber}))
        return fail(u"记录借阅报表失败"_s, kNoticeTitle);

    LentTable lentBooks(m_database);
    const bool lentWritten = !lent ? lentBooks.insert(bookNumber, cardNumber)
                                   : lentBooks.setBorrower(bookNumber, cardNumber);
    if (!lentWritten)
        return fail(u"写入<是否借出>失败，请重新尝试借书操作！"_s, kUntitledTitle);
    // The due date is fixed now: a later change of the loan period applies
    // to later lendings only.
    if (!DueDatesTable(m_database)
             .record(bookNumber,
                     {cardNumber, lentOn, dateText(today.addDays(rules.loanPeriodDays))}))
        return fail(u"记录应还日期失败，请重新尝试借书操作！"_s, kNoticeTitle);
    if (!endReservationOnLending(m_database, today, cardNumber, bookNumber))
        return fail(u"记录预约失败，请重新尝试借书操作！"_s, kNoticeTitle);

    if (!m_database.commitTransaction()) {
        fail(u"借书记录未能保存，请重新尝试借书操作！"_s, kNoticeTitle);
        m_view.showAvailability(u"该图书可借！"_s);
        return CirculationFocus::None;
    }
    showReaderLoans(cardNumber);
    return CirculationFocus::None;
}

bool Circulation::removeLoan(const QString &cardNumber, const QList<LoanRow> &stored,
                             int storedIndex, bool markReturned)
{
    const QString bookNumber = stored[storedIndex].bookNumber;
    // The remaining loans are written back exactly as they are stored, in
    // lending order, whatever order the list shows them in.
    QStringList books, dates, titles;
    for (int i = 0; i < stored.size(); ++i) {
        if (i == storedIndex)
            continue;
        books << stored[i].bookNumber;
        dates << stored[i].lendingDate;
        titles << stored[i].title;
    }
    const QString returnedOn = dateText(m_clock.now().date());

    if (!ReadersTable(m_database)
             .updateLoans(cardNumber,
                          {joinLoanItems(books), joinLoanItems(dates), joinLoanItems(titles)}))
        return failWrite(u"更新还书信息失败"_s, kNoticeTitle);
    if (markReturned) {
        if (!ReportTable(m_database).markReturned(bookNumber, returnedOn))
            return failWrite(u"记录借阅报表失败"_s, kNoticeTitle);
        if (!LentTable(m_database).markReturned(bookNumber))
            return failWrite(u"写入借出数据失败，请重新尝试借书操作！"_s, kUntitledTitle);
        if (!DueDatesTable(m_database).release(bookNumber))
            return failWrite(u"写入应还日期失败，请重新尝试还书操作！"_s, kNoticeTitle);
        if (!RenewalsTable(m_database).markReturned(bookNumber, returnedOn))
            return failWrite(u"记录续借失败，请重新尝试还书操作！"_s, kNoticeTitle);
        // A book back in the hand is lost no more.
        if (!BookStatusTable(m_database).clear(bookNumber))
            return failWrite(u"写入图书状态失败，请重新尝试还书操作！"_s, kNoticeTitle);
        if (!holdReturnedBook(m_database, m_clock.now().date(), bookNumber, m_lastHoldNotice))
            return failWrite(u"记录预约失败，请重新尝试还书操作！"_s, kNoticeTitle);
    }
    if (!m_database.commitTransaction()) {
        m_lastHoldNotice.clear();
        return failWrite(u"还书记录未能保存，请重新尝试还书操作！"_s, kNoticeTitle);
    }
    return true;
}

CirculationFocus Circulation::returnStored(const QString &cardNumber, int storedIndex)
{
    const LoanRow shown = m_shownRows[storedIndex];
    const QString &bookNumber = shown.bookNumber;
    const auto fail = [&](const QString &message) {
        failWrite(message, kNoticeTitle);
        showReaderLoans(cardNumber);
        return CirculationFocus::None;
    };
    // The list on the page may be older than what is stored: a command or
    // another window may have lent or returned meanwhile. The reader's loans
    // and the book's holder are read again under the write lock, and the
    // strings written back are what is stored now less this one loan.
    if (!m_database.beginWriteTransaction())
        return fail(m_database.wasBusy() ? kLibraryBusyText
                                         : u"还书记录未能保存，请重新尝试还书操作！"_s);
    std::optional<ReaderRecord> reader;
    if (!ReadersTable(m_database).lookup(cardNumber, reader))
        return fail(u"读取读者数据失败，请重新尝试还书操作！"_s);
    const QList<LoanRow> stored =
        reader ? loanRows(*reader, m_clock.now().date()) : QList<LoanRow>();
    const int index = positionNow(stored, shown);
    if (index < 0) {
        m_database.rollbackTransaction();
        showReaderLoans(cardNumber);
        refuse(u"该读者没有借阅此图书："_s + bookNumber, CirculationFocus::None, true);
        return CirculationFocus::None;
    }
    std::optional<LentRecord> lent;
    if (!LentTable(m_database).find(bookNumber, lent))
        return fail(u"读取借出数据失败，请重新尝试还书操作！"_s);
    // 借出数据 says who holds the book. When it names another reader, the
    // item in this reader's list is stale: that reader's loan must stay open.
    const bool heldByOther = lent && lent->isOut() && lent->cardNumber != cardNumber;
    if (!removeLoan(cardNumber, stored, index, !heldByOther)) {
        showReaderLoans(cardNumber);
        return CirculationFocus::None;
    }
    showReaderLoans(cardNumber);
    if (heldByOther) {
        const QString text = u"图书 "_s + bookNumber + u" 现由借书证号 "_s + lent->cardNumber
            + u" 借出，已从本读者的借书记录中删去，该借阅未改动"_s;
        m_view.showAvailability(text);
        m_view.showBorrower(u"借阅者证号："_s + lent->cardNumber);
        m_dialogs.notify(text, kNoticeTitle);
        m_lastOutcome = CirculationOutcome::StaleLoan;
        m_lastMessage = text;
        return CirculationFocus::None;
    }
    m_view.showAvailability(u"还书成功！"_s);
    m_view.showBorrower({});
    tellHold(m_lastHoldNotice);
    return CirculationFocus::None;
}

CirculationFocus Circulation::returnSelected(const QString &cardNumber, int selectedRow)
{
    startAction();
    CirculationFocus focus = CirculationFocus::None;
    const int index = selectedLoanIndex(cardNumber, selectedRow, focus);
    return index < 0 ? focus : returnStored(cardNumber, index);
}

CirculationOutcome Circulation::returnFrom(const QString &cardNumber, const QString &bookNumber)
{
    startAction();
    if (const int index = shownLoanIndex(cardNumber, bookNumber); index >= 0)
        returnStored(cardNumber, index);
    return m_lastOutcome;
}

CirculationOutcome Circulation::returnBook(const QString &bookNumber, QString &holder)
{
    startAction();
    holder.clear();
    std::optional<LentRecord> lent;
    if (!LentTable(m_database).find(bookNumber, lent)) {
        failWrite(u"读取借出数据失败，请重新尝试还书操作！"_s, kNoticeTitle);
        return m_lastOutcome;
    }
    if (!lent || !lent->isOut()) {
        // A lost book brought back is returned to the shelf: its mark goes.
        const std::optional<bool> lost = BookStatusTable(m_database).isLost(bookNumber);
        if (lost && *lost) {
            if (BookStatusTable(m_database).clear(bookNumber))
                m_view.showAvailability(kLostBookBackText);
            else
                failWrite(u"写入图书状态失败，请重新尝试还书操作！"_s, kNoticeTitle);
            return m_lastOutcome;
        }
        refuse(u"该图书未借出："_s + bookNumber, CirculationFocus::None, true);
        return m_lastOutcome;
    }
    holder = lent->cardNumber;
    showReaderLoans(holder);
    int storedIndex = -1;
    for (int i = 0; i < m_shownRows.size() && storedIndex < 0; ++i)
        if (m_shownRows[i].bookNumber == bookNumber)
            storedIndex = i;
    if (storedIndex >= 0) {
        returnStored(holder, storedIndex);
        return m_lastOutcome;
    }
    // The holder's list lacks the book (a list cleared by hand, or a holder
    // no longer registered): the book is back all the same.
    const QString returnedOn = dateText(m_clock.now().date());
    // The book is marked returned only while it is still out to the same
    // holder: another copy of the program may have returned or lent it since.
    std::optional<LentRecord> lentNow;
    if (!m_database.beginWriteTransaction())
        failWrite(m_database.wasBusy() ? kLibraryBusyText
                                       : u"还书记录未能保存，请重新尝试还书操作！"_s,
                  kNoticeTitle);
    else if (!LentTable(m_database).find(bookNumber, lentNow))
        failWrite(u"读取借出数据失败，请重新尝试还书操作！"_s, kNoticeTitle);
    else if (!lentNow || !lentNow->isOut() || lentNow->cardNumber != holder) {
        m_database.rollbackTransaction();
        refuse(u"该图书未借出："_s + bookNumber, CirculationFocus::None, true);
    } else if (!ReportTable(m_database).markReturned(bookNumber, returnedOn))
        failWrite(u"记录借阅报表失败"_s, kNoticeTitle);
    else if (!LentTable(m_database).markReturned(bookNumber))
        failWrite(u"写入借出数据失败，请重新尝试借书操作！"_s, kUntitledTitle);
    else if (!DueDatesTable(m_database).release(bookNumber))
        failWrite(u"写入应还日期失败，请重新尝试还书操作！"_s, kNoticeTitle);
    else if (!RenewalsTable(m_database).markReturned(bookNumber, returnedOn))
        failWrite(u"记录续借失败，请重新尝试还书操作！"_s, kNoticeTitle);
    else if (!BookStatusTable(m_database).clear(bookNumber))
        failWrite(u"写入图书状态失败，请重新尝试还书操作！"_s, kNoticeTitle);
    else if (!holdReturnedBook(m_database, m_clock.now().date(), bookNumber, m_lastHoldNotice))
        failWrite(u"记录预约失败，请重新尝试还书操作！"_s, kNoticeTitle);
    else if (!m_database.commitTransaction()) {
        m_lastHoldNotice.clear();
        failWrite(u"还书记录未能保存，请重新尝试还书操作！"_s, kNoticeTitle);
    } else {
        m_view.showAvailability(u"还书成功！"_s);
        tellHold(m_lastHoldNotice);
    }
    showReaderLoans(holder);
    return m_lastOutcome;
}

} // namespace songtao
