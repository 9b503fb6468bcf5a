#pragma once

#include <QString>

namespace songtao {

// Where the library (数据库.sdb and its backups) lives. A database file
// beside the program wins, so that a folder copied from an earlier version
// or carried about on a stick keeps working as it did; otherwise the user's
// own data folder, so that the library survives the program's folder being
// rebuilt, replaced or owned by the system.
QString chooseLibraryFolder(const QString &programFolder, const QString &userDataFolder);

// The same choice for this program: its own folder and Qt's application
// data location (~/.local/share/songtao-library). Creates nothing.
QString defaultLibraryFolder();

// Makes the library's folder, and any folder missing above it, for the
// owner alone (0700): the library, its backups and the copies of a damaged
// one are nobody else's to read. The user's data folder of this program,
// made open to all by earlier versions, is closed the same way; a folder the
// user chose (beside the program, or given on the command line) that
// exists already keeps its permissions. True when the folder is there.
bool makeLibraryFolder(const QString &folder);

// The user's data folder of this program, whether or not it is used; empty
// when the user has no home folder.
QString userDataFolder();

} // namespace songtao
