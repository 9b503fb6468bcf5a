/*
 * Inspects backup files of the library and restores one. inspectBackup checks a chosen file (not a
 * link, not the library itself, no pending -wal, a sound schema and readable tables) and counts
 * its books, readers and open loans. backupDescription, undoneByRestore and restoreQuestion turn
 * that into the question put to the librarian. restoreBackup inspects again. On a server it
 * replaces rows in one write transaction. For a file it copies the backup to a hidden stage file
 * in the data folder, checks that copy, takes the write lock, writes a safety backup, closes the
 * session, swaps the copy in and reopens.
 */
#include "maintenance/restore.h"

#include "common/datetimetext.h"
#include "common/numbertext.h"
#include "maintenance/backups.h"
#include "maintenance/migration.h"
#include "session/session.h"
#include "store/backupcopy.h"
#include "store/bookstable.h"
#include "store/database.h"
#include "store/lenttable.h"
#include "store/librarycopy.h"
#include "store/librarytally.h"
#include "store/readerstable.h"
#include "store/schemacheck.h"
#include "store/tablecheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// The leading dot makes these copies hidden files on Unix-like systems, which is why
// removeStaleCopies lists with QDir::Hidden.
const QString kStagePrefix = u".数据库.sdb.restore-"_s;

// A restore killed half-way leaves its copy behind under a hidden name; the
// next restore clears such leftovers.
void removeStaleCopies(const QString &folder)
{
    QDir dir(folder);
    for (const QString &name : dir.entryList({kStagePrefix + u'*'}, QDir::Files | QDir::Hidden))
        dir.remove(name);
}

// On a server nothing is swapped: under the library's write lock the
// safety backup is written, every row replaced by the backup's and compared,
// and all of it commits at once or not at all.
RestoreOutcome restoreOnServer(Session &session, const Clock &clock, const BackupSummary &summary)
{
    const QString unchanged = u"，服务器上的图书馆未作任何改变"_s;
    Database backup;
    if (!backup.openForeign(summary.path, true))
        return {RestoreResult::Unusable, u"所选备份无法打开"_s + unchanged, {}};
    // What a migration refuses, a restore refuses too: the server would.
    const MigrationPlan plan = planMigration(backup, false);
    // With merging off, a backup holding a book on two open loans is refused rather than altered.
    if (!plan.refusals.isEmpty())
        return {RestoreResult::Unusable,
                u"所选备份不能使用，服务器上的图书馆未作任何改变：\n"_s + plan.refusals.join(u'\n'),
                {}};
    Database &library = session.database();
    // A session with no open library gets it opened here; if that fails, the server library is
    // left as it was.
    if (!library.isOpen()) {
        if (const QStringList problems = session.openLibrary(); !problems.isEmpty())
            return {RestoreResult::SwapFailed, problems.join(u'\n') + unchanged, {}};
    }
    if (!library.beginWriteTransaction())
        return {RestoreResult::SwapFailed,
                u"无法锁定服务器上的图书馆（可能正被其他柜台使用）"_s + unchanged,
                {}};
    // The safety backup is made while the write transaction holds the lock, so it holds the rows
    // about to be replaced. An empty path means it failed.
    const QString safety = makeBackup(session, clock);
    if (safety.isEmpty()) {
        library.rollbackTransaction();
        return {RestoreResult::BackupFailed, kBackupFailedText + unchanged, {}};
    }
    const LibraryCopy copy = replaceServerRows(backup, library);
    // A failed copy and a failed commit take the same path. copy.message is preferred, and
    // library.lastError() is used when the copy gave none. The safety path is still returned
    // because that backup exists.
    if (copy.result != CopyResult::Copied || !library.commitTransaction()) {
        const QString why = copy.message.isEmpty() ? library.lastError() : copy.message;
        library.rollbackTransaction();
        return {RestoreResult::SwapFailed, u"恢复失败（"_s + why + u"）"_s + unchanged, safety};
    }
    QString message = u"服务器上的图书馆已恢复为 "_s + dateTimeText(summary.moment) + u" 的备份"_s;
    message += u"\n恢复前的数据已备份为："_s + QDir::toNativeSeparators(safety);
    return {RestoreResult::Restored, message, safety};
}

} // namespace

QString backupFileProblem(const QString &path, const QString &libraryPath)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo file(path);
    // The link test comes first because QFileInfo::exists follows links; otherwise a link would be
    // judged by its target.
    if (file.isSymLink())
        return u"不是文件（是符号链接）："_s + shown;
    if (!file.exists())
        return u"文件不存在："_s + shown;
    if (!file.isFile())
        return u"不是文件："_s + shown;
    // The same file under another name (a hard link) too: by device and inode.
    struct stat chosen = {};
    struct stat library = {};
    // If there is no library path, or either stat fails, this test is skipped rather than the file
    // refused.
    if (!libraryPath.isEmpty() && ::stat(QFile::encodeName(path).constData(), &chosen) == 0
        && ::stat(QFile::encodeName(libraryPath).constData(), &library) == 0
        && chosen.st_dev == library.st_dev && chosen.st_ino == library.st_ino)
        return u"所选文件就是当前的数据库文件，不能用它恢复："_s + shown;
    return {};
}

BackupSummary inspectBackup(const QString &path, const QString &libraryPath)
{
    BackupSummary summary;
    summary.path = path;
    // The moment is filled in before any check, so even an unusable backup is described with its
    // time.
    summary.moment = backupMoment(path).time;
    if (const QString problem = backupFileProblem(path, libraryPath); !problem.isEmpty()) {
        summary.problems << problem;
        return summary;
    }
    // What was written to a WAL-mode file last lies in its -wal; the file
    // alone (all that is read of a backup) would silently lack it.
    if (hasWalBeside(path)) {
        summary.problems << u"备份旁有尚未并入的预写日志文件（可能仍有程序在使用该备份）："_s
                + QDir::toNativeSeparators(path + u"-wal"_s);
        return summary;
    }
    Database backup;
    if (!backup.openForeign(path, true)) {
        summary.problems << u"文件已损坏或不是数据库文件"_s;
        return summary;
    }
    summary.problems = libraryProblems(backup);
    // The timeout line goes first among the problems.
    if (backup.timedOut())
        summary.problems.prepend(u"检查超时，该文件含有读不完的内容"_s);
    if (!summary.problems.isEmpty())
        return summary;
    const std::optional<qint64> readers = ReadersTable(backup).count();
    const std::optional<QHash<QString, QString>> out = LentTable(backup).booksOut();
    if (!readers || !out) {
        summary.problems << u"无法读取数据表"_s;
        return summary;
    }
    summary.books = BooksTable(backup).count();
    summary.readers = *readers;
    summary.openLoans = out->size();
    // usable is set only here, after every check and count has succeeded.
    summary.usable = true;
    return summary;
}

QString backupDescription(const BackupSummary &summary)
{
    const QString when = u"备份时间："_s + dateTimeText(summary.moment);
    // Only the first problem is shown.
    if (!summary.usable)
        return when + u"；该备份不能使用："_s + summary.problems.value(0);
    return when + u"，图书 "_s + integerText(summary.books) + u" 本，读者 "_s
        + integerText(summary.readers) + u" 人，在借 "_s + integerText(summary.openLoans)
        + u" 本"_s;
}

std::optional<UndoneByRestore> undoneByRestore(Database &library, const QString &backupPath)
{
    Database backup;
    if (!backup.openForeign(backupPath, true))
        return std::nullopt;
    const std::optional<LibraryTally> now = tallyLibrary(library);
    const std::optional<LibraryTally> then = tallyLibrary(backup);
    if (!now || !then)
        return std::nullopt;
    UndoneByRestore undone;
    // Counted per name, so that a book imported since and another deleted
    // since are two changes, not none.
    const auto differences = [](const QHash<QByteArray, qint64> &from,
                                const QHash<QByteArray, qint64> &to) {
        // Sums, over each name in `to`, how far its count exceeds the one in `from`. With the
        // backup at {X:1} and now {Y:1}, booksAdded is 1 (Y) and booksBack is 1 (X).
        qint64 more = 0;
        for (auto it = to.cbegin(); it != to.cend(); ++it)
            more += std::max<qint64>(0, it.value() - from.value(it.key()));
        return more;
    };
    undone.booksAdded = differences(then->books, now->books);
    undone.booksBack = differences(now->books, then->books);
    undone.readersAdded = differences(then->readers, now->readers);
    undone.readersBack = differences(now->readers, then->readers);
    // Lendings are compared only for keys present now; a key only in the backup adds nothing, and
    // a drop in a count is clamped to zero.
    for (auto it = now->lendings.cbegin(); it != now->lendings.cend(); ++it) {
        const LibraryTally::Lendings before = then->lendings.value(it.key());
        undone.lendings += std::max<qint64>(0, it->all - before.all);
        undone.returns += std::max<qint64>(0, it->returned - before.returned);
    }
    return undone;
}

QString undoneText(const UndoneByRestore &undone)
{
    QString text;
    text += u"恢复将撤销备份之后的：借书 "_s + integerText(undone.lendings) + u" 次，还书 "_s
        + integerText(undone.returns) + u" 次，导入或添加的图书 "_s + integerText(undone.booksAdded)
        + u" 本、读者 "_s + integerText(undone.readersAdded) + u" 人"_s;
    // The part about records reappearing is added only when something would come back.
    if (undone.booksBack > 0 || undone.readersBack > 0)
        text += u"；备份之后删除的图书 "_s + integerText(undone.booksBack) + u" 本、读者 "_s
            + integerText(undone.readersBack) + u" 人将重新出现"_s;
    return text + u'。';
}

QString restoreQuestion(const BackupSummary &summary, const std::optional<UndoneByRestore> &undone)
{
    QString text = u"确定要用这个备份恢复数据库吗？\n"_s + QDir::toNativeSeparators(summary.path)
        + u'\n' + backupDescription(summary) + u'\n';
    // Without a comparison the question is still asked, and says what it cannot list.
    if (!undone) {
        text += u"（无法比较当前的数据库与该备份，不能列出恢复将撤销哪些操作）"_s;
    } else {
        text += undoneText(*undone);
    }
    return text + u"\n当前的数据库会先备份，然后被替换为所选备份中的数据。"_s;
}

RestoreOutcome restoreBackup(Session &session, const Clock &clock, const QString &backupPath)
{
    const auto unusable = [](const QStringList &problems) {
        return RestoreOutcome{RestoreResult::Unusable,
                              u"所选备份不能使用，数据库未作任何改变：\n"_s + problems.join(u'\n'),
                              {}};
    };
    // Passing the library's own path lets inspectBackup refuse the current database file.
    const BackupSummary summary = inspectBackup(backupPath, session.databasePath());
    if (!summary.usable)
        return unusable(summary.problems);
    if (session.onServer())
        return restoreOnServer(session, clock, summary);

    const QString folder = session.dataFolder();
    // Leftovers of an interrupted restore are removed first. The new stage name is the hidden
    // prefix followed by a random hexadecimal number.
    removeStaleCopies(folder);
    const QString stage =
        folder + u'/' + kStagePrefix + QString::number(QRandomGenerator::global()->generate(), 16);
    {
        // The scope closes the backup before the stage is checked and swapped in.
        Database backup;
        if (!backup.openForeign(backupPath, true) || !copyLibrary(backup, stage))
            return {RestoreResult::SwapFailed,
                    u"无法复制所选备份（磁盘已满或文件夹不可写），数据库未作任何改变"_s,
                    {}};
    }
    const auto dropStage = [&stage] {
        QFile::remove(stage);
    };
    // The copy is what takes the library's place: looked at again, in case
    // the chosen file changed since it was inspected (SQLite's integrity
    // check of it was part of the copying).
    {
        Database staged;
        const QStringList problems = staged.openForeign(stage, true)
            ? foreignSchemaProblems(staged) + tableProblems(staged)
            : QStringList{u"文件已损坏"_s};
        // The stage is closed before it is removed, so this code no longer holds the file open
        // while deleting it.
        if (!problems.isEmpty()) {
            staged.close();
            dropStage();
            return unusable(problems);
        }
    }

    const QString library = session.databasePath();
    LibraryWriteLock lock;
    QString safety;
    // When the library file is missing there is nothing to lock or back up. safety stays empty,
    // and swapInLibraryFile puts the copy in place instead of the lock.
    const bool present = QFileInfo::exists(library);
    if (present) {
        if (!lock.take(library)) {
            dropStage();
            return {RestoreResult::SwapFailed,
                    u"无法替换数据库文件（可能正被其他程序使用），数据库未作任何改变"_s,
                    {}};
        }
        safety = makeBackup(session, clock);
        if (safety.isEmpty()) {
            dropStage();
            return {RestoreResult::BackupFailed, kBackupFailedText + u"，数据库未作任何改变"_s, {}};
        }
    }

    // The session is closed before the swap, so it does not hold the old file open.
    session.close();
    const bool swapped = present ? lock.swapIn(stage) : swapInLibraryFile(library, stage);
    if (!swapped)
        dropStage();
    // A library moved aside as damaged is not made anew here: the caller
    // puts it back when the restore failed.
    const QStringList reopening = QFileInfo::exists(session.databasePath())
        ? session.openLibrary()
        : QStringList{u"打开数据库失败"_s};
    // A failed swap is reported ahead of a failed reopen; the session has by now tried to reopen
    // the file still in place.
    if (!swapped)
        return {RestoreResult::SwapFailed,
                u"无法替换数据库文件（可能正被其他程序使用），数据库未作任何改变"_s, safety};
    if (!reopening.isEmpty())
        return {RestoreResult::ReopenFailed,
                u"备份已恢复，但数据库未能打开：\n"_s + reopening.join(u'\n'), safety};
    QString message = u"数据库已恢复为 "_s + dateTimeText(summary.moment) + u" 的备份"_s;
    // There is no safety-backup line when there was no library file to back up.
    if (!safety.isEmpty())
        message += u"\n恢复前的数据库已备份为："_s + QDir::toNativeSeparators(safety);
    return {RestoreResult::Restored, message, safety};
}

} // namespace songtao
