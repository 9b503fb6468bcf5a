#pragma once

#include <QString>

namespace songtao {

class Database;

enum class ReaderEditResult {
    Changed,
    Unchanged, // the new values are the old ones: nothing written
    NoSuchReader,
    Incomplete, // class, name or card number empty
    ZeroCardNumber,
    CardNumberTaken,
    HoldsBooks, // a new card number for a reader with books out
    WriteFailed,
};

struct ReaderEditOutcome
{
    ReaderEditResult result = ReaderEditResult::NoSuchReader;
    QString message; // what the librarian is told
};

// Changes the class, name and card number of the reader with `cardNumber`
// (blanks at the ends of the new values dropped). Class and name may change
// at any time; the card number only while the reader holds no book, and
// then every row that stores it (the reader's and any row of 借出数据)
// changes with it in one transaction. The lending history keeps the class
// and name it recorded at each lending.
ReaderEditOutcome editReader(Database &database, const QString &cardNumber,
                             const QString &className, const QString &name,
                             const QString &newCardNumber);

} // namespace songtao
