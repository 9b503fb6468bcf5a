#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace songtao {

class Clock;
class Database;
class Session;

// What a backup holds, read (without changing it) before it may replace
// the library.
struct BackupSummary
{
    QString path;
    QDateTime moment; // from its name, or the file's own time
    // A file, not the library itself; nothing in it the program does not
    // make; SQLite's integrity check passes and the four tables are there
    // with their columns. Otherwise `problems` says what is wrong.
    bool usable = false;
    QStringList problems;
    qint64 books = 0;
    qint64 readers = 0;
    qint64 openLoans = 0;
};

// What keeps the file at `path` from being a backup to restore into the
// library at `libraryPath`, or the empty text: "文件不存在：…", "不是文件：…"
// (a folder, a FIFO, a device; a symbolic link too, which could lead
// anywhere), or the library file itself under any name.
QString backupFileProblem(const QString &path, const QString &libraryPath);

// Read as it lies on disk, nothing made beside it, its own schema never run,
// and every reading bounded in time (Database::openForeign). `libraryPath`:
// the library it would replace, which is never a backup of itself.
BackupSummary inspectBackup(const QString &path, const QString &libraryPath = {});

// "备份时间 …，图书 N 本，读者 N 人，在借 N 本": what the librarian sees of a
// backup in the list and in the confirmation.
QString backupDescription(const BackupSummary &summary);
// What a restore takes back: the work done on the library since the backup,
// found by comparing the two files.
struct UndoneByRestore
{
    qint64 lendings = 0; // lendings recorded since
    qint64 returns = 0; // returns recorded since
    qint64 booksAdded = 0; // books the backup lacks (imported or added since)
    qint64 readersAdded = 0;
    qint64 booksBack = 0; // books deleted since (or cleared), back again
    qint64 readersBack = 0;
};

// Nothing when either file cannot be read whole.
std::optional<UndoneByRestore> undoneByRestore(Database &library, const QString &backupPath);

// "恢复将撤销备份之后的：借书 N 次，…": one line of the counts.
QString undoneText(const UndoneByRestore &undone);

// The confirmation asked before a restore; `undone` as counted, or nothing
// when the library could not be compared with the backup.
QString restoreQuestion(const BackupSummary &summary, const std::optional<UndoneByRestore> &undone);

enum class RestoreResult {
    Restored,
    Unusable, // the chosen file failed the check; nothing changed
    BackupFailed, // the current library could not be backed up; nothing changed
    SwapFailed, // the file could not be replaced (held by another program); nothing changed
    ReopenFailed, // the restored file is in place but did not open
};

struct RestoreOutcome
{
    RestoreResult result = RestoreResult::Unusable;
    QString message; // what the librarian is told, success included
    QString safetyBackup; // the backup of the library as it was, if one was made
};

// Replaces the library with the backup at `backupPath`. The backup is
// checked first and copied beside the library (so that pruning old backups
// cannot take it away mid-way), the copy put in rollback-journal mode and
// checked again (it is what takes the library's place). Then the library's
// write lock is taken, the library backed up under it (so no lending of
// another program falls between that backup and the swap), and the copy
// takes the library's name in one rename while the session's connection is
// closed; the session is open again afterwards, on the restored file when
// it worked, on the old one otherwise. A library file that does not exist
// (moved aside as damaged) is not backed up.
RestoreOutcome restoreBackup(Session &session, const Clock &clock, const QString &backupPath);

} // namespace songtao
