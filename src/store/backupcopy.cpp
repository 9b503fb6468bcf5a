#include "store/backupcopy.h"

#include "common/atomicfile.h"
#include "store/database.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// Pages copied per step; between steps a writer of another program may take
// its turn, and the copy starts over if it changed the file.
constexpr int kPagesPerStep = 1024;

bool copyPages(sqlite3 *source, const QString &path)
{
    sqlite3 *copy = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr)
        != SQLITE_OK) {
        sqlite3_close_v2(copy);
        return false;
    }
    bool done = false;
    if (sqlite3_backup *backup = sqlite3_backup_init(copy, "main", source, "main")) {
        int rc = SQLITE_OK;
        int waits = 0;
        const int kMaxWaits = Database::kBusyTimeoutMs / 50;
        while (rc == SQLITE_OK
               || ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waits < kMaxWaits)) {
            if (rc != SQLITE_OK) {
                ++waits;
                sqlite3_sleep(50);
            }
            rc = sqlite3_backup_step(backup, kPagesPerStep);
        }
        done = sqlite3_backup_finish(backup) == SQLITE_OK && rc == SQLITE_DONE;
    }
    // The last step committed (and, SQLite's default, synced) the copy.
    return sqlite3_close(copy) == SQLITE_OK && done;
}

// SQLite finds the copy sound, and it holds the tables the library holds
// (the four of a library in order; a damaged one's as they are).
bool isFaithfulCopy(Database &source, const QString &path)
{
    Database copy;
    if (!copy.openReadOnly(path) || !copy.integrityProblems().isEmpty())
        return false;
    const std::optional<QStringList> tables = copy.tableNames();
    return tables && tables == source.tableNames();
}

} // namespace

bool copyLibrary(Database &source, const QString &target)
{
    if (source.connection() == nullptr || QFileInfo::exists(target))
        return false;
    const QFileInfo final(target);
    // Hidden, and outside the backups' name pattern, until it is checked.
    const QString temporary = final.absolutePath() + u"/."_s + final.fileName() + u'.'
        + QString::number(QRandomGenerator::global()->generate(), 16) + u".tmp"_s;
    const bool good = copyPages(source.connection(), temporary) && isFaithfulCopy(source, temporary)
        && placeNewFile(temporary, target);
    if (!good) {
        QFile::remove(temporary);
        QFile::remove(temporary + u"-journal"_s);
    }
    return good;
}

bool swapInLibraryFile(const QString &databasePath, const QString &replacement)
{
    const auto journalLeft = [&databasePath] {
        return QFileInfo::exists(databasePath + u"-journal"_s)
            || QFileInfo::exists(databasePath + u"-wal"_s);
    };
    if (!QFileInfo(replacement).isFile() || QFileInfo(databasePath).isDir())
        return false;
    if (!QFileInfo::exists(databasePath))
        return !journalLeft() && replaceWithFile(replacement, databasePath);
    // Opening rolls back a journal a crash left; the exclusive lock then
    // keeps every other program out until the new file has the name.
    Database guard;
    if (!guard.open(databasePath, false) || !guard.execute(u"BEGIN EXCLUSIVE"_s))
        return false;
    const bool swapped = !journalLeft() && replaceWithFile(replacement, databasePath);
    // The lock was on the old file, which is no longer the library's:
    // nothing was written under it, so nothing is rolled back into anything.
    guard.rollbackTransaction();
    guard.close();
    return swapped;
}

} // namespace songtao
