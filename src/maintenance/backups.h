#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace songtao {

class Clock;
class Database;
class Session;

// The backup's file name for a moment: 数据库 + date-time text + .sdb.
QString backupFileName(const QDateTime &moment);

// Where the next backup of `moment` goes: the plain name, or after the last
// one of that second ("-2", "-3"...), never in a gap a deleted one left.
QString nextBackupPath(const QString &folder, const QDateTime &moment);

// Copies the library to a dated backup in its folder (nextBackupPath: no
// backup is ever replaced, not even by another program's of the same
// second). A half-made copy a killed program left is deleted first. The copy is SQLite's own and is
// checked before it gets its name: a copy cut short (a full disk) or damaged is deleted, never left
// under a backup's name. True only for a good backup.
bool backupDatabase(Session &session, const Clock &clock);
// The same, giving the backup's path, or the empty text when none was made.
// Backups beyond the number the library keeps are deleted afterwards,
// oldest first.
QString makeBackup(Session &session, const Clock &clock);

// Full paths of the backups in `folder` (files named 数据库*年*月*日*.sdb),
// newest first by the moment their names carry (a name sorts "10月" before
// "3月"); later backups of one second ("-2", "-3"...) before earlier ones.
QStringList listBackups(const QString &folder);

// When a backup was made: the moment its name carries, which survives
// copying the file elsewhere; the file's own time when the name has none.
struct BackupMoment
{
    QDateTime time;
    int ofTheSecond = 1; // 1 for the first backup of its second, then 2, 3...
};
BackupMoment backupMoment(const QString &path);

// How many of the newest backups a new backup leaves; 0 keeps all (the
// default, as every earlier version did).
int readKeptBackups(Database &database);
bool saveKeptBackups(Database &database, int count);
inline constexpr int kMaxKeptBackups = 999;

// Deletes the backups beyond the newest `keep` (0: none deleted), never
// `spare` (the backup just made). The paths deleted.
QStringList pruneBackups(const QString &folder, int keep, const QString &spare = {});

// Shown when a backup could not be made: the step it guards does not run,
// and the librarian learns why rather than seeing nothing happen.
inline const QString kBackupFailedText = QStringLiteral("备份数据库失败");

} // namespace songtao
