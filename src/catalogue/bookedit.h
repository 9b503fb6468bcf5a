#pragma once

#include <QString>
#include <QStringList>

namespace songtao {

class Database;

enum class BookEditResult {
    Done,
    NoNumber, // the book number is empty
    ZeroNumber,
    ForbiddenText, // a value holds "|", "," or a control character, or is too long
    NumberExists, // asks for the librarian's confirmation; nothing written
    NoSuchBook,
    Lent, // a lent book is neither deleted nor renumbered
    Stale, // the book changed since its form was filled: nothing written
    WriteFailed,
};

struct BookEditOutcome
{
    BookEditResult result = BookEditResult::WriteFailed;
    QString message; // what the librarian is told (the question, for NumberExists)
};

// Why the sixteen values of a book (in the column order of 图书数据) cannot
// be stored, or nothing when they can: the book number is required and not
// "0"; no value may hold "|" or ",", which separate the items of a
// reader's loans and of the lists the book is carried in, nor what
// textRefusal() refuses.
BookEditOutcome checkBookValues(const QStringList &values);

// Each of the three writes below reads what its rules depend on under the
// write lock, so that two programs at once end as if one had followed the
// other (no number stored twice by two adds that each found it free).

// Adds one book. A number that some book has already is stored only with
// `duplicateConfirmed`; otherwise NumberExists with the question to ask.
BookEditOutcome addBook(Database &database, const QStringList &values,
                        bool duplicateConfirmed = false);

// Gives the first book numbered `bookNumber` the sixteen values. Its number
// may change only while it is not lent, and to a number of another book
// only with `duplicateConfirmed`. With `seen` (the values the form was
// filled with), a book stored otherwise by now is left as it is: the form
// would write back what another program or an import changed meanwhile.
BookEditOutcome changeBook(Database &database, const QString &bookNumber, const QStringList &values,
                           bool duplicateConfirmed = false, const QStringList *seen = nullptr);

// Deletes the first book numbered `bookNumber`; refused while it is lent.
BookEditOutcome deleteBook(Database &database, const QString &bookNumber);

} // namespace songtao
