/*
 * Sorts each scanned code into a card, a book to return or a book to lend, and runs it through
 * Circulation, whose notices are kept in m_notices instead of being shown as boxes. m_currentCard
 * carries the reader from scan to scan: a card sets it, endReader clears it, and lending and
 * renewing need it. After each operation ended turns Circulation's last outcome and the kept
 * notices into a ScanKind and a message, and the loan panel is brought back to the current reader
 * or emptied.
 */
#include "circulation/scandesk.h"

#include "readers/readerregister.h"
#include "store/database.h"
#include "store/lenttable.h"
#include "store/schema.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

ScanDesk::ScanDesk(Database &database, const Clock &clock, CirculationView &view,
                   Dialogs &questions)
    : m_database(database),
      m_view(view),
      m_questions(questions),
      m_circulation(database, m_notices, clock, view),
      m_codes(database)
{ }

void ScanDesk::endReader()
{
    m_currentCard.clear();
    m_view.showLoans({}, {});
}

QString ScanDesk::readerName(const QString &cardNumber)
{
    const std::optional<ReaderRecord> reader = lookupReader(m_database, cardNumber);
    // Empty when there is no such reader; callers then show the card number alone.
    return reader ? reader->className + u' ' + reader->name : QString();
}

QString ScanDesk::shownDueDate(const QString &bookNumber) const
{
    // Reads the rows Circulation showed last, so it gives the new due date only after the
    // operation has shown the reader's loans; empty when the book is not listed.
    for (const LoanRow &loan : m_circulation.shownRows())
        if (loan.bookNumber == bookNumber)
            return loan.dueDate;
    return {};
}

ScanResult ScanDesk::refused(ScanResult result, const QString &message)
{
    result.kind = ScanKind::Refused;
    result.message = message;
    // The panel stays with the current reader, or shows none.
    if (!m_currentCard.isEmpty())
        m_circulation.showReaderLoans(m_currentCard);
    return result;
}

void ScanDesk::showCurrentLoans()
{
    if (!m_currentCard.isEmpty())
        m_circulation.showReaderLoans(m_currentCard);
}

ScanResult ScanDesk::scan(const QString &typed)
{
    ScanResult result;
    result.code = typed.trimmed();
    const QString &code = result.code;
    // An empty code returns with kind Ignored and changes nothing.
    if (code.isEmpty())
        return result;
    // The previous scan's notices and log go first, so ended reports this scan's alone.
    m_notices.texts.clear();
    m_view.clearLog();
    if (code == kNoLoansMarker)
        return refused(result, u"“0”不是借书证号，也不是图书编号"_s);

    std::optional<ReaderRecord> reader;
    // false means the read failed; a code that is no card leaves `reader` empty and goes on to the
    // book lookup.
    if (!lookupReader(m_database, code, reader)) {
        result.kind = ScanKind::Failed;
        result.message = u"读取读者数据失败"_s;
        if (const QString lost = m_database.lostConnectionNotice(); !lost.isEmpty())
            result.message += u"："_s + lost;
        return result;
    }
    const std::optional<BooksTable::CodeMatch> book = m_codes.match(code);
    if (!book) {
        result.kind = ScanKind::Failed;
        result.message = u"读取图书数据失败"_s;
        return result;
    }
    // A book number match wins over barcodes; a barcode counts only when it is printed on exactly
    // one book. A code that is no book number but is printed on two books leaves bookNumber empty
    // and is refused below.
    if (book->numberTitle.isEmpty() && book->barcodeBooks.size() == 1) {
        result.bookNumber = book->barcodeBooks.constFirst();
        result.title = book->barcodeTitles.constFirst();
    } else if (!book->numberTitle.isEmpty()) {
        result.bookNumber = code;
        result.title = book->numberTitle;
    }
    // A code that is both a card and a book is refused rather than guessed.
    if (reader && !result.bookNumber.isEmpty())
        return refused(result, code + u" 既是借书证号又是图书编号，无法判断，未做任何操作"_s);
    if (reader) {
        m_currentCard = code;
        m_circulation.showReaderLoans(code);
        result.kind = ScanKind::Reader;
        result.cardNumber = code;
        result.readerName = reader->className + u' ' + reader->name;
        result.message = u"当前读者："_s + result.readerName;
        return result;
    }
    if (result.bookNumber.isEmpty()) {
        if (book->barcodeBooks.size() > 1)
            return refused(result, u"条形码 "_s + code + u" 印在多本图书上，请扫描图书编号"_s);
        return refused(result, u"无此借书证号或图书编号："_s + code);
    }
    return lendOrReturn(result);
}

ScanResult ScanDesk::ended(ScanResult result, ScanKind success)
{
    // On success the message the caller built stands; otherwise the kept notices, joined by
    // spaces, or Circulation's last message when there were none.
    const CirculationOutcome outcome = m_circulation.lastOutcome();
    if (outcome == CirculationOutcome::Done) {
        result.kind = success;
        return result;
    }
    result.kind = outcome == CirculationOutcome::Failed ? ScanKind::Failed : ScanKind::Refused;
    result.message =
        m_notices.texts.isEmpty() ? m_circulation.lastMessage() : m_notices.texts.join(u' ');
    return result;
}

ScanResult ScanDesk::lendOrReturn(ScanResult result)
{
    std::optional<LentRecord> lent;
    // false is a failed read; an empty `lent` means the book was never lent.
    if (!LentTable(m_database).find(result.bookNumber, lent)) {
        result.kind = ScanKind::Failed;
        result.message = u"读取借出数据失败"_s;
        return result;
    }
    // A book not out goes to the current reader; one out to the current reader, or scanned with no
    // current reader, comes back.
    if (!lent || !lent->isOut())
        return lendToCurrent(result);
    if (m_currentCard.isEmpty() || lent->cardNumber == m_currentCard)
        return returnOrPass(result);

    const QString holder = lent->cardNumber;
    const QString holderName = readerName(holder);
    const QString currentName = readerName(m_currentCard);
    const QString question = u"《"_s + result.title + u"》借给了 "_s
        + (holderName.isEmpty() ? holder : holderName) + u"（"_s + holder + u"）。还书后借给 "_s
        + currentName + u"？"_s;
    const int answer =
        m_questions.choose(question, u"扫码借还"_s,
                           {u"还书并借给 "_s + currentName + u"（Enter）"_s, u"只还书（Esc）"_s});
    // The return happens whatever the answer; only the first choice (Enter) after a successful
    // return goes on to lend the book. Esc gives 1, so the return's result is final.
    ScanResult returned = returnOrPass(result);
    if (answer != 0 || returned.kind != ScanKind::Returned)
        return returned;
    ScanResult passed = lendToCurrent(result);
    // Both steps are told in one message, including why the lending failed after the return.
    if (passed.kind == ScanKind::Lent)
        passed.message = returned.message + u"，借给 "_s + passed.readerName;
    else
        passed.message =
            returned.message + u"；未能借给 "_s + passed.readerName + u"："_s + passed.message;
    return passed;
}

ScanResult ScanDesk::returnOrPass(ScanResult result)
{
    QString holder;
    // returnBook fills in who held the book; ended then judges whether the return went through.
    m_circulation.returnBook(result.bookNumber, holder);
    result.cardNumber = holder;
    result.readerName = readerName(holder);
    result.message = u"《"_s + result.title + u"》已由 "_s
        + (result.readerName.isEmpty() ? holder : result.readerName) + u"（"_s + holder
        + u"）归还"_s;
    result = ended(result, ScanKind::Returned);
    // The copy goes aside for the reader who reserved it, not on the shelf.
    if (result.kind == ScanKind::Returned && !m_circulation.lastHoldNotice().isEmpty()) {
        result.kind = ScanKind::ReturnedHeld;
        result.message += u"。"_s + m_circulation.lastHoldNotice();
    }
    // The panel never shows a reader who is not at the counter: the current
    // one, or none.
    if (m_currentCard.isEmpty())
        m_view.showLoans({}, {});
    else if (m_currentCard != holder)
        m_circulation.showReaderLoans(m_currentCard);
    return result;
}

ScanResult ScanDesk::renew(int row)
{
    ScanResult result;
    if (m_currentCard.isEmpty())
        return refused(result, u"请先扫描借书证"_s);
    const QList<LoanRow> rows = m_circulation.shownRows();
    // -1 (no row chosen) picks the only loan when there is just one.
    if (row < 0 && rows.size() == 1)
        row = 0; // the one loan needs no choosing
    result.cardNumber = m_currentCard;
    result.readerName = readerName(m_currentCard);
    // An out-of-range row leaves the book and title empty; renewSelected gets the row as given.
    if (row >= 0 && row < rows.size()) {
        result.bookNumber = rows[row].bookNumber;
        result.title = rows[row].title;
    }
    // A renewal does not pass through scan, so the notices are cleared here.
    m_notices.texts.clear();
    m_circulation.renewSelected(m_currentCard, row);
    result = ended(result, ScanKind::Renewed);
    if (result.kind == ScanKind::Renewed) {
        // The due date comes from the list shown after the renewal.
        result.dueDate = shownDueDate(result.bookNumber);
        result.message = u"《"_s + result.title + u"》已续借，应还日期 "_s + result.dueDate;
    }
    return result;
}

ScanResult ScanDesk::lendToCurrent(ScanResult result)
{
    // A book on the shelf scanned before any card is refused, and nothing is lent.
    if (m_currentCard.isEmpty())
        return refused(result, u"请先扫描借书证"_s);
    result.cardNumber = m_currentCard;
    result.readerName = readerName(m_currentCard);
    m_circulation.lend(m_currentCard, result.bookNumber, result.title);
    result.message = u"《"_s + result.title + u"》借给 "_s + result.readerName;
    result = ended(result, ScanKind::Lent);
    if (result.kind == ScanKind::Lent)
        result.dueDate = shownDueDate(result.bookNumber);
    return result;
}

} // namespace songtao
