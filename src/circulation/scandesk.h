#pragma once

#include "circulation/circulation.h"
#include "common/dialogs.h"
#include "store/bookcodes.h"

#include <QString>
#include <QStringList>

namespace songtao {

class Clock;
class Database;

// What one scanned code did.
enum class ScanKind {
    Ignored, // an empty code
    Reader, // a card: its reader is the current one now
    Returned,
    ReturnedHeld, // returned, and kept for a reader who reserved its title
    Lent,
    Renewed,
    Refused, // nothing changed; the message says why
    Failed, // a write failed and was rolled back
};

struct ScanResult
{
    ScanKind kind = ScanKind::Ignored;
    QString code;
    QString bookNumber;
    QString title;
    QString cardNumber; // the reader acted on
    QString readerName; // class and name of that reader
    QString dueDate; // of a lending or renewal, as the loan list writes it
    QString message; // the log line: what happened, or why not

    bool succeeded() const
    {
        return kind == ScanKind::Reader || kind == ScanKind::Returned
            || kind == ScanKind::ReturnedHeld || kind == ScanKind::Lent
            || kind == ScanKind::Renewed;
    }
};

// The counter with one input: each code is a card (the reader becomes the
// current one), a book that is out (it comes back) or a book on the shelf
// (it is lent to the current reader, under the same rules and with the same
// writes as the lending page). A book out to someone other than the current
// reader is the one case that asks (`questions`): the pupil at the counter
// may be walking off with it, so returning it and lending it to them is
// offered first. Every other notice becomes the result's message instead of
// a box, since the scanner keeps typing.
class ScanDesk
{
public:
    ScanDesk(Database &database, const Clock &clock, CirculationView &view, Dialogs &questions);

    ScanResult scan(const QString &code);
    // Reads the catalogue's codes ahead of the first scan (the page does so
    // when it is shown); each scan keeps them current on its own.
    void prepare() { m_codes.refresh(); }
    // Renews the current reader's loan at `row` of the list shown (in the
    // order shown).
    ScanResult renew(int row);
    // No current reader any more: a book on the shelf is refused again.
    void endReader();
    const QString &currentCard() const { return m_currentCard; }
    // Shows the current reader's loans as they are now, if there is one.
    void showCurrentLoans();

private:
    // Keeps the notices of the operations as texts.
    class KeptNotices final : public Dialogs
    {
    public:
        void notify(const QString &text, const QString &, MessageIcon) override { texts << text; }
        bool confirm(const QString &, const QString &) override { return false; }
        QString chooseFile(FileChoiceMode, const QString &) override { return {}; }
        QStringList texts;
    };

    ScanResult refused(ScanResult result, const QString &message);
    ScanResult lendOrReturn(ScanResult result);
    ScanResult returnOrPass(ScanResult result);
    ScanResult lendToCurrent(ScanResult result);
    // The outcome of the operation just run, as a scan's kind and message.
    ScanResult ended(ScanResult result, ScanKind success);
    QString readerName(const QString &cardNumber);
    // The due date the current list shows for the book.
    QString shownDueDate(const QString &bookNumber) const;

    Database &m_database;
    CirculationView &m_view;
    Dialogs &m_questions;
    KeptNotices m_notices;
    Circulation m_circulation;
    BookCodeIndex m_codes;
    QString m_currentCard;
};

} // namespace songtao
