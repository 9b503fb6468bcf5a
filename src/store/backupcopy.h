#pragma once

#include "common/atomicfile.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace songtao {

class Database;

// Copies the open library to `target`, a name that must not exist yet,
// through SQLite's online backup: the copy is one consistent state of the
// file even while another program writes to it, and a journal left by a
// crash was rolled back when the library was opened. The copy is made under
// a hidden temporary name, opened and checked (SQLite's integrity check, and
// the same tables as the library) and only then given its name; a copy that fails the
// check is deleted. The copy is always in rollback-journal mode, whatever
// the source's: a WAL-mode file would leave -wal and -shm files beside it at
// every reading, and one in the library's place would keep every later
// restore from replacing it. False when no good copy could be made. The
// copy is private to its owner (0600), as the library is.
bool copyLibrary(Database &source, const QString &target);

// The same, under the first of `names` free when the copy is done (a name
// another program took meanwhile is skipped, never replaced). The path
// given, or the empty text when no good copy could be made. A library on a
// server is written into a new file as copyServerToNewFile does.
QString copyLibraryUnderNewName(Database &source, const NewNames &names);

// Deletes in `folder` the hidden temporaries of library copies (a backup's,
// a restore's, a rescue's) and the files SQLite keeps beside them that no
// running program is making: what a program killed half-way through a copy
// left behind. The paths deleted.
QStringList removeAbandonedCopies(const QString &folder);

// A WAL-mode file with a -wal file beside it holding what was written to it
// last: the file alone is not all of it.
bool hasWalBeside(const QString &path);

// The library file's write lock, held from take() until swapIn() or the
// object goes: no other program can begin a write meanwhile, while reading
// stays open to all. A backup made under it (through another connection)
// is then the last state of the library, and a lending acknowledged to
// another program is either in that backup or refused: once the file has
// been swapped out, SQLite refuses to write into it (SQLITE_READONLY_DBMOVED).
class LibraryWriteLock
{
public:
    LibraryWriteLock();
    ~LibraryWriteLock();
    LibraryWriteLock(const LibraryWriteLock &) = delete;
    LibraryWriteLock &operator=(const LibraryWriteLock &) = delete;

    // Waits for another program's write as a statement does; false when it
    // did not end in time or the file cannot be opened.
    bool take(const QString &databasePath);
    // Puts `replacement` (a finished library file in the same folder, made
    // by copyLibrary) in place of the locked library with one rename, then
    // lets the lock go. This program's other connections to the library
    // must be closed first. A file with a journal left beside it is never
    // replaced, since SQLite would play that journal back into the new one.
    bool swapIn(const QString &replacement);

private:
    std::unique_ptr<Database> m_guard;
    QString m_path;
};

// Puts `replacement` (a finished library file in the same folder, made by
// copyLibrary) in place of the library file at `databasePath` with one
// rename, so that after a crash the name holds the old library or the new
// one, never a mix: a LibraryWriteLock taken and swapped in at once, or,
// when no library is there, the rename alone. False, with both files as
// they were, when the lock or the rename fails.
bool swapInLibraryFile(const QString &databasePath, const QString &replacement);

} // namespace songtao
