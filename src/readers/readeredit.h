#pragma once

#include <QString>

#include <optional>

namespace songtao {

class Database;

enum class ReaderEditResult {
    Changed,
    Unchanged, // the new values are the old ones: nothing written
    NoSuchReader,
    Incomplete, // class, name or card number empty
    ForbiddenText, // a control character, or longer than any column holds
    ZeroCardNumber,
    CardNumberTaken,
    HoldsBooks, // a new card number for a reader with books out
    Stale, // the record changed since the librarian saw it: nothing written
    WriteFailed,
};

struct ReaderEditOutcome
{
    ReaderEditResult result = ReaderEditResult::NoSuchReader;
    QString message; // what the librarian is told
};

// A change asked for: each value given replaces the stored one, one not
// given stays as it is stored when the change is written.
struct ReaderChange
{
    std::optional<QString> className;
    std::optional<QString> name;
    std::optional<QString> cardNumber;
    // The class and name the librarian saw when asking. When the stored
    // record says otherwise (a new school year, an import or another program
    // changed it since), the change is refused: a form shown before the new
    // school year would write last year's class back.
    std::optional<QString> seenClassName;
    std::optional<QString> seenName;
};

// Changes the class, name and card number of the reader with `cardNumber`
// (blanks at the ends of the new values dropped). Class and name may change
// at any time; the card number only while the reader holds no book, and
// then every row that stores it (the reader's and any row of 借出数据)
// changes with it in one transaction. The lending history keeps the class
// and name it recorded at each lending. Everything the change depends on is
// read under the write lock, so two programs changing readers at once end
// as if one had followed the other.
ReaderEditOutcome editReader(Database &database, const QString &cardNumber,
                             const ReaderChange &change);
// The same with every value given.
ReaderEditOutcome editReader(Database &database, const QString &cardNumber,
                             const QString &className, const QString &name,
                             const QString &newCardNumber);

} // namespace songtao
