#pragma once

#include <QString>
#include <QStringList>

namespace songtao {

class Database;

// The desks' role may read and write rows; the look-up role only reads.
// Logins are made members of one of them by the server's administrator.
inline const QString kDeskRole = QStringLiteral("songtao_desk");
inline const QString kLookupRole = QStringLiteral("songtao_lookup");

struct ServerSetup
{
    bool ok = false;
    QString message; // why it failed; empty when it did not
    QStringList madeTables; // tables made now (none when all were there)
};

// Makes the library on the server database `database` is connected to, in
// one transaction: every table of the library (text columns, a rowid that
// keeps table order), the indexes lookups use, one open loan per book as a
// unique index, the announcement of every change to the other desks, and
// the two roles with their rights. Running it again changes nothing; a
// database holding tables that are not the library's is refused.
ServerSetup setUpServerLibrary(Database &database);

// What keeps `database` (connected to a server) from being used as a
// library: a missing table, named; nothing when all is there.
QStringList serverLibraryProblems(Database &database);

} // namespace songtao
