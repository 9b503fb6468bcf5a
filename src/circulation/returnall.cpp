/*
 * Returns a whole list of books in bulk. Each book's holder is found in one read, each affected
 * reader's loan strings are rebuilt in memory, and each table is then written once for the whole
 * list. The writes run in a fixed order and stop at the first that fails, leaving the reason in
 * `failure` for the caller's rollback; renewals are written book by book.
 */
#include "circulation/returnall.h"

#include "circulation/loandisplay.h"
#include "circulation/loanstrings.h"
#include "common/datetimetext.h"
#include "store/bookstatustable.h"
#include "store/database.h"
#include "store/duedatestable.h"
#include "store/lenttable.h"
#include "store/readerstable.h"
#include "store/renewalstable.h"
#include "store/reporttable.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// Splits the rows back into three joined strings (book numbers, lending dates, titles) in row
// order, so item i of each belongs to the same loan.
LoanStrings stringsOf(const QList<LoanRow> &rows)
{
    QStringList books, dates, titles;
    for (const LoanRow &row : rows) {
        books << row.bookNumber;
        dates << row.lendingDate;
        titles << row.title;
    }
    return {joinLoanItems(books), joinLoanItems(dates), joinLoanItems(titles)};
}

} // namespace

bool returnAllOut(Database &database, QDate today, const QStringList &bookNumbers,
                  QStringList &returned, QString &failure)
{
    returned.clear();
    const std::optional<QHash<QString, QString>> holders =
        LentTable(database).holdersOf(bookNumbers);
    if (!holders) {
        failure = u"读取借出数据失败，请重新尝试还书操作！"_s;
        return false;
    }
    QStringList cards;
    QSet<QString> listed;
    // A book that is not out, or is listed a second time, is skipped. Example: [A, B, A, C] with C
    // not out gives returned [A, B] and cards [holder of A, holder of B].
    for (const QString &book : bookNumbers) {
        if (!holders->contains(book) || listed.contains(book))
            continue;
        listed.insert(book);
        returned << book;
        cards << holders->value(book);
    }
    // With nothing out there is nothing to write: true, with `returned` empty.
    if (returned.isEmpty())
        return true;
    const std::optional<QHash<QString, ReaderRecord>> readers =
        ReadersTable(database).findAll(cards);
    if (!readers) {
        failure = u"读取读者数据失败，请重新尝试还书操作！"_s;
        return false;
    }

    // Each holder's loans as stored, less each returned book's first item
    // in the order the books come back: what one return after another
    // would leave. A holder whose list lacks the book keeps it as it is.
    // (A holder without a card number is nobody's: the counter finds no
    // reader for it either.)
    QHash<QString, QList<LoanRow>> loans;
    QStringList changed;
    QSet<QString> changedSet;
    for (const QString &book : std::as_const(returned)) {
        const QString card = holders->value(book);
        const auto reader = readers->constFind(card);
        if (card.isEmpty() || reader == readers->cend())
            continue;
        // A holder's rows are built once from their stored record and then lose one item per
        // returned book, so two books of the same reader both come off before the single write.
        auto rows = loans.find(card);
        if (rows == loans.end())
            rows = loans.insert(card, loanRows(*reader, today));
        // Only the first matching item is removed, one per return.
        for (qsizetype i = 0; i < rows->size(); ++i) {
            if ((*rows)[i].bookNumber == book) {
                rows->removeAt(i);
                if (!changedSet.contains(card)) {
                    changedSet.insert(card);
                    changed << card;
                }
                break;
            }
        }
    }
    // Only holders whose list actually lost an item are written, in the order they first changed.
    QList<QPair<QString, LoanStrings>> written;
    written.reserve(changed.size());
    for (const QString &card : std::as_const(changed))
        written.append({card, stringsOf(loans.value(card))});

    // The report rows and the renewals get the same return date.
    const QString returnedOn = dateText(today);
    if (!ReadersTable(database).updateAllLoans(written))
        failure = u"更新还书信息失败"_s;
    else if (!ReportTable(database).markAllReturned(returned, returnedOn))
        failure = u"记录借阅报表失败"_s;
    else if (!LentTable(database).markAllReturned(returned))
        failure = u"写入借出数据失败，请重新尝试还书操作！"_s;
    else if (!DueDatesTable(database).releaseAll(returned))
        failure = u"写入应还日期失败，请重新尝试还书操作！"_s;
    // A book back in the hand is lost no more.
    else if (!BookStatusTable(database).clearAll(returned))
        failure = u"写入图书状态失败，请重新尝试还书操作！"_s;
    else {
        // The first renewal that fails stops the loop; marks already made rely on the caller's
        // rollback.
        RenewalsTable renewals(database);
        for (const QString &book : std::as_const(returned))
            if (!renewals.markReturned(book, returnedOn)) {
                failure = u"记录续借失败，请重新尝试还书操作！"_s;
                return false;
            }
        return true;
    }
    return false;
}

} // namespace songtao
