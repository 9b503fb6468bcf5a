#pragma once

#include "store/readerrecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace songtao {

class Database;
class Dialogs;

// Finds the reader with exactly this card number (case-sensitive); nothing
// for an empty card number, an unknown one or a failed query.
std::optional<ReaderRecord> lookupReader(Database &database, const QString &cardNumber);
// The same, telling a failed query (false) from a card no reader holds.
bool lookupReader(Database &database, const QString &cardNumber,
                  std::optional<ReaderRecord> &found);

struct ReaderListRow
{
    int number = 0;
    QString className;
    QString name;
    QString cardNumber;
    QString booksOut; // the raw book-number loan string; empty when it is "0"
    QString lendingDates = {}; // the raw lending-date loan string
    bool overdue = false; // set by the page, which knows today and the loan period
};

// Every reader in the table's order; nothing when the query fails.
std::optional<QList<ReaderListRow>> readReaderList(Database &database);

// The readers whose name, class or card number contains `text` (ASCII
// letters regardless of case, blanks around it ignored), in list order with
// their list numbers kept; all of them for an empty text. The reader page's
// search as the librarian types: 5,000 readers are filtered well within a
// keystroke, so the list read once serves every key. A `className` keeps
// only that class's readers (exactly that class); empty, every class.
QList<ReaderListRow> filterReaders(const QList<ReaderListRow> &rows, const QString &text,
                                   const QString &className = {});

// The classes of the list, each once, in school-year order (compareClasses).
QStringList readerClasses(const QList<ReaderListRow> &rows);

// "当前读者数量：" + count + "个"
QString readerCountText(qsizetype count);

// What a page does after an operation: where the focus goes and whether the
// reader list must be filled again. Messages were shown already.
struct RegisterOutcome
{
    bool focusCardBox = false;
    bool refillList = false;
};

// The three register operations. Each shows its own messages.
class ReaderRegister
{
public:
    ReaderRegister(Database &database, Dialogs &dialogs) : m_database(database), m_dialogs(dialogs)
    { }

    // The reader's class, name and card number, or nothing when the card
    // number is empty or unknown.
    std::optional<ReaderRecord> view(const QString &cardNumber, RegisterOutcome &outcome);
    RegisterOutcome remove(const QString &cardNumber);
    RegisterOutcome add(const QString &className, const QString &name, const QString &cardNumber);

private:
    Database &m_database;
    Dialogs &m_dialogs;
};

} // namespace songtao
