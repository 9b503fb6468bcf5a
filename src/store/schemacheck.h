#pragma once

#include <QStringList>

namespace songtao {

class Database;

// What the file holds that this program does not make, each named for the
// librarian: a table, view, trigger or index of another's, a column added to
// one of ours, or one of ours declared otherwise (a constraint, a default,
// another type or order of its columns). The four tables and every newer
// table the program writes are its own, with exactly the columns it gives
// them; a table of ours the file lacks is not counted here. Empty when the
// file is the program's own through and through.
QStringList foreignSchemaProblems(Database &database);

} // namespace songtao
