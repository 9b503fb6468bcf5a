#pragma once

#include "circulation/loandisplay.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace songtao {

class Clock;
class Database;
class Dialogs;

// What lending, returning and the enquiry show on their page.
class CirculationView
{
public:
    CirculationView() = default;
    CirculationView(const CirculationView &) = delete;
    CirculationView &operator=(const CirculationView &) = delete;
    virtual ~CirculationView() = default;

    // First line of the operation log; drawn at once, the work goes on.
    virtual void showAvailability(const QString &text) = 0;
    // Second line of the operation log: the borrower of a book that is out.
    virtual void showBorrower(const QString &text) = 0;
    // The reader's summary and loan list, overdue loans first; no row is
    // selected afterwards.
    virtual void showLoans(const QString &readerText, const QList<LoanRow> &rows) = 0;
    // Both log lines emptied: every action starts a log of its own.
    virtual void clearLog() { }
};

// A view that keeps what it was shown, for callers without a page: the
// command line and the tools read the texts and the loans from it.
class KeptCirculationView final : public CirculationView
{
public:
    void showAvailability(const QString &text) override { availability << text; }
    void showBorrower(const QString &text) override { borrower = text; }
    void clearLog() override
    {
        availability.clear();
        borrower.clear();
    }
    void showLoans(const QString &text, const QList<LoanRow> &shown) override
    {
        readerText = text;
        rows = shown;
    }

    QStringList availability;
    QString borrower;
    QString readerText;
    QList<LoanRow> rows;
};

// Where the page puts the focus after an operation, if anywhere.
enum class CirculationFocus { None, BookNumberBox, CardNumberBox };

// The book's state as the lending page reports it.
enum class LentStatus { Missing, NeverLent, Returned, Out };

// How the last lending or return ended.
enum class CirculationOutcome {
    Done,
    Refused, // a rule or the data said no; nothing was written
    Failed, // a write failed and was rolled back
    StaleLoan, // the reader's list named a book another reader holds: only
               // the stale item was removed from this reader's list
};

// Messages of the "0" marker: a card or book numbered "0" would read as
// "no loans" or "returned".
inline const QString kZeroCardNumberText = QStringLiteral("借书证号不能为“0”！");
inline const QString kZeroBookNumberText = QStringLiteral("图书编号不能为“0”！");

// A book marked lost (by a stock-taking) is not lent; returning it, or
// scanning it in a stock-taking, undoes the mark.
inline const QString kLostBookText = QStringLiteral("该图书已登记为丢失，不能借出！");
inline const QString kLostBookBackText =
    QStringLiteral("该图书已登记为丢失，现已找回，丢失登记已撤销");
// Shown when another program held the library's file for longer than the
// busy timeout.
inline const QString kLibraryBusyText =
    QStringLiteral("图书馆数据正被另一个程序使用，请稍后再试！");

// Lending, returning and the loan enquiry. Each lending or return writes the
// reader's loan strings, the lending report (with the lending's card in
// 借阅读者) and the lent-out table in one transaction: either all the writes
// last, or none does.
class Circulation
{
public:
    Circulation(Database &database, Dialogs &dialogs, const Clock &clock, CirculationView &view)
        : m_database(database), m_dialogs(dialogs), m_clock(clock), m_view(view)
    { }

    // The query button, and the refresh after every lending and return.
    // False when the reader could not be read (the panel then says why).
    bool showReaderLoans(const QString &cardNumber);

    // Lends under the school's rules (see LendingRules).
    CirculationFocus lend(const QString &cardNumber, const QString &bookNumber);
    // The same, for a caller that has just read the book's title: the
    // catalogue is not searched a second time.
    CirculationFocus lend(const QString &cardNumber, const QString &bookNumber,
                          const QString &knownTitle);

    // Returns the loan at `selectedRow` of the list last shown (in the
    // order shown). Only a loan that 借出数据 records for this reader is
    // marked returned; one that names another reader is a stale item of
    // this reader's list, and only that item goes.
    CirculationFocus returnSelected(const QString &cardNumber, int selectedRow);

    // Returns the reader's loan of this book (the command line).
    CirculationOutcome returnFrom(const QString &cardNumber, const QString &bookNumber);

    // Returns a book that is out, whoever holds it (the scan page); the
    // holder's card number in `holder`. The loans shown afterwards are the
    // holder's.
    CirculationOutcome returnBook(const QString &bookNumber, QString &holder);

    // Renews the reader's loan of this book (the command line), or the
    // loan at `selectedRow` of the list last shown (the pages): due the
    // loan period after today, under the rules' limits (see
    // renewalRefusal). The lending is not counted again.
    CirculationOutcome renewFrom(const QString &cardNumber, const QString &bookNumber);
    // The row selected in the shown list; with none selected, the loan of
    // the book typed in the book box, or the reader's only loan.
    CirculationFocus renewSelected(const QString &cardNumber, int selectedRow,
                                   const QString &typedBook = {});

    // After a return that left the book held for a reader who reserved
    // its title: whom to keep it for (see holdNoticeText); empty otherwise.
    const QString &lastHoldNotice() const { return m_lastHoldNotice; }

    // The card number whose loans were shown last, and those loans in the
    // order shown.
    const QString &shownCardNumber() const { return m_shownCardNumber; }
    QList<LoanRow> shownRows() const;

    // How the last lending or return ended, and what it said when it did
    // not succeed (in a box or on the log line).
    CirculationOutcome lastOutcome() const { return m_lastOutcome; }
    const QString &lastMessage() const { return m_lastMessage; }

    // The book's state, and its title in `title` (looked up unless given
    // there already); also sets the borrower line.
    LentStatus checkAvailability(const QString &bookNumber, QString &title);

private:
    // Every action starts with no outcome, message, hold or log of an
    // earlier one.
    void startAction();
    // The stored position of the reader's loan of `bookNumber` after showing
    // the reader's loans, or -1 once refused (no such reader or loan).
    int shownLoanIndex(const QString &cardNumber, const QString &bookNumber);
    // The stored position of the loan at `selectedRow` of the list shown,
    // or -1 once refused (no row chosen, or the card box no longer names
    // the shown reader); `focus` is where the refusal sends the cursor.
    int selectedLoanIndex(const QString &cardNumber, int selectedRow, CirculationFocus &focus);
    bool failWrite(const QString &message, const QString &title);
    // The message, followed by the broken server connection that caused it.
    QString withCause(const QString &message) const;
    CirculationFocus refuse(const QString &message, CirculationFocus focus, bool inBox);
    // Inside the open write transaction: writes the reader's loans `stored`
    // less the one at `storedIndex`, marks the book returned only when
    // `markReturned`, and commits.
    bool removeLoan(const QString &cardNumber, const QList<LoanRow> &stored, int storedIndex,
                    bool markReturned);
    CirculationFocus returnStored(const QString &cardNumber, int storedIndex);
    void renewStored(const QString &cardNumber, const LoanRow &shown);
    // Shown on the first log line and kept for lastHoldNotice().
    void tellHold(const QString &notice);

    Database &m_database;
    Dialogs &m_dialogs;
    const Clock &m_clock;
    CirculationView &m_view;
    QString m_shownCardNumber;
    // The shown reader's loans in their stored (lending) order, and the
    // order the list shows them in.
    QList<LoanRow> m_shownRows;
    QList<int> m_shownOrder;
    CirculationOutcome m_lastOutcome = CirculationOutcome::Done;
    QString m_lastMessage;
    QString m_lastHoldNotice;
};

} // namespace songtao
