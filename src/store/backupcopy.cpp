#include "store/backupcopy.h"

#include "common/atomicfile.h"
#include "store/database.h"
#include "store/librarycopy.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <utility>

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

// SQLite's backup carries the source's header, its journal mode included.
bool inWalMode(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && (header.at(18) == 2 || header.at(19) == 2);
}

// Only this program knows the copy yet: switching it back writes the
// header and removes the -wal and -shm the switch opened.
bool toRollbackJournal(const QString &path)
{
    if (!inWalMode(path))
        return true;
    sqlite3 *copy = nullptr;
    const QByteArray name = QFile::encodeName(path);
    bool switched = false;
    if (sqlite3_open_v2(name.constData(), &copy, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt *mode = nullptr;
        switched = sqlite3_prepare_v2(copy, "PRAGMA journal_mode = DELETE", -1, &mode, nullptr)
                == SQLITE_OK
            && sqlite3_step(mode) == SQLITE_ROW
            && qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(mode, 0)), "delete") == 0;
        sqlite3_finalize(mode);
    }
    switched = sqlite3_close(copy) == SQLITE_OK && switched;
    return switched && !inWalMode(path) && !QFileInfo::exists(path + u"-wal"_s);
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
    if (QFileInfo::exists(target))
        return false;
    bool given = false;
    return !copyLibraryUnderNewName(source, [&] {
                return std::exchange(given, true) ? QString() : target;
            }).isEmpty();
}

QString copyLibraryUnderNewName(Database &source, const NewNames &names)
{
    // A server library has no pages to copy: its rows are written into a
    // new file of the same shape.
    if (source.isServer())
        return copyServerToNewFile(source, names);
    const QString first = names();
    if (source.connection() == nullptr || first.isEmpty())
        return {};
    // Hidden, and outside the backups' name pattern, until it is checked;
    // made private before SQLite writes a page into it (its journal takes
    // the same permissions).
    HeldTemporary temporary(first, FileAccess::Private);
    if (!temporary.isValid())
        return {};
    bool firstUsed = false;
    QString placed;
    if (copyPages(source.connection(), temporary.path()) && toRollbackJournal(temporary.path())
        && isFaithfulCopy(source, temporary.path())) {
        placed = placeUnderNewName(
            temporary.path(), [&] { return std::exchange(firstUsed, true) ? names() : first; });
    }
    if (placed.isEmpty()) {
        temporary.remove();
        for (const QString &suffix : {u"-wal"_s, u"-shm"_s})
            QFile::remove(temporary.path() + suffix);
    }
    return placed;
}

QStringList removeAbandonedCopies(const QString &folder)
{
    return removeAbandonedTemporaries(folder,
                                      {u".*数据库*.tmp"_s, u".*数据库*.tmp-journal"_s,
                                       u".*数据库*.tmp-wal"_s, u".*数据库*.tmp-shm"_s});
}

bool hasWalBeside(const QString &path)
{
    return inWalMode(path) && QFileInfo(path + u"-wal"_s).size() > 0;
}

LibraryWriteLock::LibraryWriteLock() = default;

LibraryWriteLock::~LibraryWriteLock()
{
    if (m_guard)
        m_guard->rollbackTransaction();
}

bool LibraryWriteLock::take(const QString &databasePath)
{
    // Opening rolls back a journal a crash left. The write lock (not the
    // exclusive one) leaves reading to others: the backup made under it
    // reads through another connection.
    auto guard = std::make_unique<Database>();
    if (!guard->open(databasePath, false) || !guard->beginWriteTransaction())
        return false;
    m_guard = std::move(guard);
    m_path = databasePath;
    return true;
}

bool LibraryWriteLock::swapIn(const QString &replacement)
{
    if (!m_guard || !QFileInfo(replacement).isFile())
        return false;
    const bool journalLeft =
        QFileInfo::exists(m_path + u"-journal"_s) || QFileInfo::exists(m_path + u"-wal"_s);
    const bool swapped = !journalLeft && replaceWithFile(replacement, m_path);
    // The lock was on the old file, which is no longer the library's:
    // nothing was written under it, so nothing is rolled back into anything.
    m_guard->rollbackTransaction();
    m_guard.reset();
    return swapped;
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
    LibraryWriteLock lock;
    return lock.take(databasePath) && lock.swapIn(replacement);
}

} // namespace songtao
