#pragma once

#include <QString>

namespace songtao {

class Database;

// Copies the open library to `target`, a name that must not exist yet,
// through SQLite's online backup: the copy is one consistent state of the
// file even while another program writes to it, and a journal left by a
// crash was rolled back when the library was opened. The copy is made under
// a hidden temporary name, opened and checked (SQLite's integrity check, and
// the same tables as the library) and only then given its name; a copy that fails the
// check is deleted. False when no good copy could be made.
bool copyLibrary(Database &source, const QString &target);

} // namespace songtao
