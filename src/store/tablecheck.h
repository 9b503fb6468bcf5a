#pragma once

#include "store/schema.h"

#include <QStringList>

namespace songtao {

class Database;

// Opens the database file when it is not open yet (creating it), then
// creates the table from its column lists unless a table of that name
// exists already; an existing table is used as it is. True when the table
// is ready; otherwise `messages` gets what the librarian is told, if
// anything: "打开数据库失败" or the column-count message.
bool checkTable(Database &database, const QString &databasePath, const TableLayout &table,
                QStringList &messages);

// What is wrong with an open library, found without changing anything:
// whatever it holds that the program does not make (foreignSchemaProblems),
// SQLite's full integrity check, then each of the four tables missing or
// lacking a column. Empty when all is well.
QStringList libraryProblems(Database &database);

// The same without SQLite's integrity check: each of the four tables
// missing or lacking a column.
QStringList tableProblems(Database &database);

// Every row of the four tables reads to its end, every value whole (a file
// SQLite's check finds fault in may still hold all of its data).
bool tablesReadCompletely(Database &database);

// The four tables the library's file lacks, in their usual order.
QStringList missingLibraryTables(Database &database);

// Opens the library. Only a file that is not there starts a new library
// (its four tables made in one transaction); an empty file, or one lacking
// any of the four tables, is left as it is and reported damaged in one
// message. A failed opening gives "打开数据库失败" and each table's own
// message. Empty when all four tables are ready.
QStringList ensureLibraryTables(Database &database, const QString &databasePath);

} // namespace songtao
