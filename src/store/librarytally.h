#pragma once

#include <QByteArray>
#include <QHash>

#include <optional>

namespace songtao {

class Database;

// The rows of a library counted by what names them, so that two files (the
// library and a backup of it) can be compared without holding either in
// memory: books by book number, readers by card number, lendings of the
// report by year, book, borrower and lending date. Keys are the stored
// bytes, compared as the file holds them.
struct LibraryTally
{
    struct Lendings
    {
        qint64 all = 0;
        qint64 returned = 0; // those with a return date
    };
    QHash<QByteArray, qint64> books;
    QHash<QByteArray, qint64> readers;
    QHash<QByteArray, Lendings> lendings;
};

// Nothing when any of the three tables cannot be read whole.
std::optional<LibraryTally> tallyLibrary(Database &database);

} // namespace songtao
