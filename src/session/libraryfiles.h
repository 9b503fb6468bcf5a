#pragma once

#include <QString>

namespace songtao {

// The text to show when `resolvedPath` (absolute, links followed) is one of
// the files of the library kept in `dataFolder`: its database, the
// database's journals, a backup or a damaged copy set aside; the empty text
// otherwise. The same file reached through a hard link elsewhere counts too.
// Names in the data folder that the backup list would take for a backup
// ("数据库*.sdb") are the library's as well.
QString libraryFileRefusal(const QString &dataFolder, const QString &databaseFileName,
                           const QString &resolvedPath);

} // namespace songtao
