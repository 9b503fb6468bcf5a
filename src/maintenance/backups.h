#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace songtao {

class Clock;
class Session;

// The backup's file name for a moment: 数据库 + date-time text + .sdb.
QString backupFileName(const QDateTime &moment);

// Copies the library to a dated backup in its folder (数据库 + date-time
// text + .sdb; "-2", "-3"... added within the same second, so no backup is
// ever replaced). The copy is SQLite's own and is checked before it gets its
// name: a copy cut short (a full disk) or damaged is deleted, never left
// under a backup's name. True only for a good backup.
bool backupDatabase(Session &session, const Clock &clock);
// The same, giving the backup's path, or the empty text when none was made.
QString makeBackup(Session &session, const Clock &clock);

// Full paths of the backups in `folder` (files named 数据库*年*月*日*.sdb),
// by name.
QStringList listBackups(const QString &folder);

// Shown when a backup could not be made: the step it guards does not run,
// and the librarian learns why rather than seeing nothing happen.
inline const QString kBackupFailedText = QStringLiteral("备份数据库失败");

} // namespace songtao
