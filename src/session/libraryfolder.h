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

// The user's data folder of this program, whether or not it is used; empty
// when the user has no home folder.
QString userDataFolder();

} // namespace songtao
