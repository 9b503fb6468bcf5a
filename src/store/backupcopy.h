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

// Puts `replacement` (a finished library file in the same folder, made by
// copyLibrary) in place of the library file at `databasePath` with one
// rename, so that after a crash the name holds the old library or the new
// one, never a mix. This program's own connection must be closed first.
// Another program inside a transaction on the file is waited for (as a
// statement waits) by taking the file's exclusive lock for the rename; a
// file with a journal left beside it is never replaced, since SQLite would
// play that journal back into the new file. False, with both files as they
// were, when the lock or the rename fails.
bool swapInLibraryFile(const QString &databasePath, const QString &replacement);

} // namespace songtao
