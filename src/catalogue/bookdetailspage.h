#pragma once

#include "catalogue/booksearch.h"

#include <QDialog>

namespace songtao {

class Database;

// One book of the result list with its lendings from the lending report
// (year, borrower, lending and return dates), opened by a double-click or
// Enter on its row. Only reads.
class BookDetailsDialog final : public QDialog
{
    Q_OBJECT
public:
    BookDetailsDialog(Database &database, const BookListRow &book, QWidget *parent = nullptr);
};

// The book's lendings as the dialog lists them: year, borrower, lent on,
// returned on; nothing when the report cannot be read.
QList<QStringList> loanHistory(Database &database, const QString &bookNumber);

} // namespace songtao
