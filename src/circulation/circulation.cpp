#include "circulation/circulation.h"

#include "circulation/loanstrings.h"
#include "common/clock.h"
#include "common/datetimetext.h"
#include "common/dialogs.h"
#include "readers/readerregister.h"
#include "store/bookstable.h"
#include "store/database.h"
#include "store/lenttable.h"
#include "store/readerstable.h"
#include "store/reporttable.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

void Circulation::showReaderLoans(const QString &cardNumber)
{
    m_shownCardNumber = cardNumber;
    m_shownRows.clear();
    const std::optional<ReaderRecord> reader = lookupReader(m_database, cardNumber);
    if (!reader) {
        m_view.showLoans(u"无该借书证号！"_s, {});
        return;
    }
    m_shownRows = loanRows(*reader, m_clock.now().date());
    m_view.showLoans(readerSummary(*reader, m_shownRows.size()), m_shownRows);
}

LentStatus Circulation::checkAvailability(const QString &bookNumber, QString &title)
{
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

bool Circulation::failWrite(const QString &message, const QString &title)
{
    // Nothing of a failed lending or return may become durable, not even
    // through a later commit.
    m_database.rollbackTransaction();
    m_dialogs.notify(message, title);
    return false;
}

CirculationFocus Circulation::lend(const QString &cardNumber, const QString &bookNumber)
{
    if (bookNumber.isEmpty()) {
        m_dialogs.notify(u"请输入图书编号"_s, kNoticeTitle);
        return CirculationFocus::BookNumberBox;
    }
    const std::optional<ReaderRecord> reader = lookupReader(m_database, cardNumber);
    if (!reader) {
        m_dialogs.notify(u"无该借书证号"_s, kNoticeTitle);
        return CirculationFocus::None;
    }
    // The loan strings separate items with "|": such a number would split
    // into two loans and misplace every later one of this reader.
    if (bookNumber.contains(u'|') || bookNumber.contains(u',')) {
        m_dialogs.notify(u"图书编号中含有“|”或“,”，不能借出！"_s, kNoticeTitle);
        return CirculationFocus::BookNumberBox;
    }

    m_view.showAvailability(u"查询图书是否可借。。。"_s);
    QString title;
    const LentStatus status = checkAvailability(bookNumber, title);
    if (status == LentStatus::Missing) {
        m_view.showAvailability(u"无该图书编号！"_s);
        return CirculationFocus::None;
    }
    if (status == LentStatus::Out) {
        m_view.showAvailability(u"该图书已借出！"_s);
        return CirculationFocus::None;
    }
    m_view.showAvailability(u"该图书可借！"_s);

    const QDate today = m_clock.now().date();
    const QString lentOn = dateText(today);
    m_database.beginTransaction();

    if (!ReadersTable(m_database)
             .updateLoans(cardNumber, withLoanAppended(*reader, bookNumber, lentOn, title))) {
        failWrite(u"更新读者数据失败"_s, kWarningTitle);
        return CirculationFocus::None;
    }
    m_view.showAvailability(u"成功记录所借图书！"_s);

    if (!ReportTable(m_database)
             .insertLending({QString::number(today.year()), bookNumber, title,
                             reader->className + u' ' + reader->name, lentOn})) {
        failWrite(u"记录借阅报表失败"_s, kNoticeTitle);
        return CirculationFocus::None;
    }

    LentTable lentBooks(m_database);
    const bool lentWritten = status == LentStatus::NeverLent
        ? lentBooks.insert(bookNumber, cardNumber)
        : lentBooks.setBorrower(bookNumber, cardNumber);
    if (!lentWritten) {
        failWrite(u"写入<是否借出>失败，请重新尝试借书操作！"_s, kUntitledTitle);
        return CirculationFocus::None;
    }

    if (!m_database.commitTransaction()) {
        failWrite(u"借书记录未能保存，请重新尝试借书操作！"_s, kNoticeTitle);
        m_view.showAvailability(u"该图书可借！"_s);
        showReaderLoans(cardNumber);
        return CirculationFocus::None;
    }
    showReaderLoans(cardNumber);
    return CirculationFocus::None;
}

CirculationFocus Circulation::returnSelected(const QString &cardNumber, int selectedRow)
{
    if (selectedRow < 0 || selectedRow >= m_shownRows.size()
        || m_shownRows[selectedRow].bookNumber.isEmpty()) {
        m_dialogs.notify(u"未选择书本"_s, kNoticeTitle);
        return CirculationFocus::None;
    }
    if (cardNumber != m_shownCardNumber) {
        m_dialogs.notify(u"你已更改读者借书证号，该图书借阅者证号："_s + m_shownCardNumber,
                         kNoticeTitle);
        return CirculationFocus::CardNumberBox;
    }

    const QString bookNumber = m_shownRows[selectedRow].bookNumber;
    // The remaining loans are written back exactly as they were shown.
    QStringList books, dates, titles;
    for (int i = 0; i < m_shownRows.size(); ++i) {
        if (i == selectedRow)
            continue;
        books << m_shownRows[i].bookNumber;
        dates << m_shownRows[i].lendingDate;
        titles << m_shownRows[i].title;
    }
    const QString returnedOn = dateText(m_clock.now().date());
    m_database.beginTransaction();

    if (!ReadersTable(m_database)
             .updateLoans(cardNumber,
                          {joinLoanItems(books), joinLoanItems(dates), joinLoanItems(titles)})) {
        failWrite(u"更新还书信息失败"_s, kNoticeTitle);
        return CirculationFocus::None;
    }
    if (!ReportTable(m_database).markReturned(bookNumber, returnedOn)) {
        failWrite(u"记录借阅报表失败"_s, kNoticeTitle);
        return CirculationFocus::None;
    }
    if (!LentTable(m_database).markReturned(bookNumber)) {
        failWrite(u"写入借出数据失败，请重新尝试借书操作！"_s, kUntitledTitle);
        return CirculationFocus::None;
    }
    if (!m_database.commitTransaction()) {
        failWrite(u"还书记录未能保存，请重新尝试还书操作！"_s, kNoticeTitle);
        return CirculationFocus::None;
    }
    showReaderLoans(cardNumber);
    m_view.showAvailability(u"还书成功！"_s);
    m_view.showBorrower({});
    return CirculationFocus::None;
}

} // namespace songtao
