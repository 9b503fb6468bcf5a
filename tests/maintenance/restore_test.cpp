#include "maintenance/backups.h"
#include "maintenance/restore.h"
#include "store/schema.h"
#include "support/libraryfixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class RestoreTest : public test::LibraryFixture
{
protected:
    QStringList backupNames() const
    {
        QStringList names;
        for (const QString &path : listBackups(folder.path()))
            names << QFileInfo(path).fileName();
        return names;
    }
    QStringList folderEntries() const
    {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

TEST_F(RestoreTest, BackupsAreListedNewestFirstByTheMomentInTheirNames)
{
    // By name, "10月" sorts before "3月" and "15时" before "9时".
    const QStringList newestFirst = {
        u"数据库2016年10月1日.sdb"_s,
        u"数据库2016年3月21日15时40分6秒-2.sdb"_s,
        u"数据库2016年3月21日15时40分6秒.sdb"_s,
        u"数据库2016年3月21日9时.sdb"_s,
        u"数据库2016年3月3日23时59分59秒.sdb"_s,
    };
    for (const QString &name : newestFirst)
        ASSERT_TRUE(test::writeFileBytes(folder.file(name), "x"));
    EXPECT_EQ(backupNames(), newestFirst);
}

TEST_F(RestoreTest, ANewBackupLeavesOnlyTheNewestKept)
{
    EXPECT_EQ(readKeptBackups(database), 0); // keep all, as always
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(backupDatabase(session, clock));
        clock.advanceSeconds(3600);
    }
    EXPECT_EQ(listBackups(folder.path()).size(), 4);

    ASSERT_TRUE(saveKeptBackups(database, 2));
    EXPECT_EQ(readKeptBackups(database), 2);
    // A file of another name in the folder is never touched.
    ASSERT_TRUE(test::writeFileBytes(folder.file(u"数据库备份.sdb"_s), "x"));
    ASSERT_TRUE(backupDatabase(session, clock));
    EXPECT_EQ(backupNames(),
              (QStringList{u"数据库2016年3月21日19时40分6秒.sdb"_s,
                           u"数据库2016年3月21日18时40分6秒.sdb"_s}));
    EXPECT_TRUE(QFileInfo::exists(folder.file(u"数据库备份.sdb"_s)));

    EXPECT_FALSE(saveKeptBackups(database, -1));
    ASSERT_TRUE(saveKeptBackups(database, 0));
    clock.advanceSeconds(1);
    ASSERT_TRUE(backupDatabase(session, clock));
    EXPECT_EQ(listBackups(folder.path()).size(), 3);
}

TEST_F(RestoreTest, RestoreBacksUpTheLibraryThenReplacesIt)
{
    addBook(u"A1"_s, u"红楼梦"_s);
    addReader(u"初一(1)班"_s, u"张三"_s, u"1"_s, u"A1|"_s, u"2016年3月1日|"_s, u"红楼梦|"_s);
    ASSERT_TRUE(database.execute(u"insert into 借出数据 values('A1','1')"_s));
    const QString backup = makeBackup(session, clock);
    ASSERT_FALSE(backup.isEmpty());

    addBook(u"A2"_s, u"西游记"_s);
    ASSERT_TRUE(database.execute(u"delete from 借出数据"_s));
    const QStringList changedBooks = tableRows(kBookTable);
    const qint64 stamp = database.changeStamp();

    const BackupSummary summary = inspectBackup(backup);
    EXPECT_TRUE(summary.usable);
    EXPECT_EQ(summary.moment, QDateTime(QDate(2016, 3, 21), QTime(15, 40, 6)));
    EXPECT_EQ(backupDescription(summary),
              u"备份时间：2016年3月21日15时40分6秒，图书 1 本，读者 1 人，在借 1 本"_s);

    clock.advanceSeconds(60);
    const RestoreOutcome outcome = restoreBackup(session, clock, backup);
    ASSERT_EQ(outcome.result, RestoreResult::Restored) << outcome.message.toStdString();
    EXPECT_TRUE(database.isOpen());
    EXPECT_EQ(tableRows(kBookTable).size(), 1);
    EXPECT_EQ(tableRows(kLentTable), QStringList{u"A1|1"_s});
    // Pages comparing stamps see that everything changed.
    EXPECT_NE(database.changeStamp(), stamp);

    // The library as it was before the restore is a backup of its own.
    EXPECT_EQ(QFileInfo(outcome.safetyBackup).fileName(), u"数据库2016年3月21日15时41分6秒.sdb"_s);
    Database before;
    ASSERT_TRUE(before.openReadOnly(outcome.safetyBackup));
    EXPECT_EQ(before.queryInteger(u"select count(*) from 图书数据"_s), changedBooks.size());
    EXPECT_EQ(before.queryInteger(u"select count(*) from 借出数据"_s), 0);
    EXPECT_TRUE(outcome.message.contains(outcome.safetyBackup));
    // The chosen backup is still there, and nothing half-made is left over.
    EXPECT_TRUE(QFileInfo::exists(backup));
    QStringList expected{QFileInfo(outcome.safetyBackup).fileName(), QFileInfo(backup).fileName()};
    if (!database.isServer())
        expected << kDatabaseFileName;
    expected.sort();
    QStringList entries = folderEntries();
    entries.sort();
    EXPECT_EQ(entries, expected);
}

// With only the newest backup kept, the backup made before the restore
// would delete the very backup being restored: it is copied aside first.
TEST_F(RestoreTest, KeepingOneBackupDoesNotLoseTheOneBeingRestored)
{
    addBook(u"A1"_s, u"红楼梦"_s);
    const QString backup = makeBackup(session, clock);
    ASSERT_TRUE(saveKeptBackups(database, 1));
    addBook(u"A2"_s, u"西游记"_s);
    clock.advanceSeconds(1);
    const RestoreOutcome outcome = restoreBackup(session, clock, backup);
    ASSERT_EQ(outcome.result, RestoreResult::Restored) << outcome.message.toStdString();
    EXPECT_EQ(tableRows(kBookTable).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(backup));
    EXPECT_TRUE(QFileInfo::exists(outcome.safetyBackup));
}

// The chosen file is checked before anything changes: a bad one leaves the
// library, and the backups, exactly as they were.
TEST_F(RestoreTest, ABackupThatFailsTheCheckChangesNothing)
{
    addBook(u"A1"_s, u"红楼梦"_s);
    const QString good = makeBackup(session, clock);
    ASSERT_FALSE(good.isEmpty());
    const QByteArray goodBytes = test::readFileBytes(good);

    const QString noReport = folder.file(u"数据库2016年1月2日.sdb"_s);
    ASSERT_TRUE(QFile::copy(good, noReport));
    {
        Database edit;
        ASSERT_TRUE(edit.open(noReport, false));
        ASSERT_TRUE(edit.execute(u"drop table 借阅报表"_s));
    }
    const struct
    {
        const char *what;
        QString name;
        QByteArray bytes; // empty: prepared above
    } cases[] = {
        {"garbage", u"数据库2016年1月1日.sdb"_s, QByteArray("not a database").repeated(100)},
        {"truncated", u"数据库2016年1月3日.sdb"_s, goodBytes.left(goodBytes.size() / 2)},
        {"a table missing", noReport.mid(folder.path().size() + 1), {}},
        {"empty", u"数据库2016年1月4日.sdb"_s, QByteArray("")},
    };
    const QByteArray library = test::readFileBytes(test::databaseFile());
    for (const auto &c : cases) {
        const QString path = folder.file(c.name);
        if (!c.bytes.isNull()) {
            ASSERT_TRUE(test::writeFileBytes(path, c.bytes));
        }
        const QStringList before = folderEntries();
        EXPECT_FALSE(inspectBackup(path).usable) << c.what;
        const RestoreOutcome outcome = restoreBackup(session, clock, path);
        EXPECT_EQ(outcome.result, RestoreResult::Unusable) << c.what;
        EXPECT_TRUE(outcome.message.contains(u"数据库未作任何改变"_s)) << c.what;
        EXPECT_EQ(folderEntries(), before) << c.what;
        EXPECT_EQ(test::readFileBytes(test::databaseFile()), library) << c.what;
        EXPECT_TRUE(database.isOpen()) << c.what;
    }
    EXPECT_EQ(inspectBackup(noReport).problems, QStringList{u"缺少数据表：借阅报表"_s});
    EXPECT_EQ(restoreBackup(session, clock, folder.path()).result, RestoreResult::Unusable);
}

// A WAL-mode backup comes back in rollback-journal mode: the backups made
// later leave no -wal or -shm beside them, and a later restore can replace
// the library (a -wal beside it would be played into the new file).
TEST_F(RestoreTest, AWalModeBackupComesBackInRollbackJournalMode)
{
    SKIP_ON_SERVER();
    const auto walFilesLeft = [this] {
        return folderEntries().filter(QRegularExpression(u"-(wal|shm)$"_s));
    };
    addBook(u"A1"_s, u"红楼梦"_s);
    const QString wal = makeBackup(session, clock);
    {
        Database edit;
        ASSERT_TRUE(edit.open(wal, false));
        ASSERT_TRUE(edit.execute(u"PRAGMA journal_mode=WAL"_s));
    }
    ASSERT_EQ(test::readFileBytes(wal).at(18), 2);
    EXPECT_TRUE(inspectBackup(wal).usable); // read as it lies: nothing made beside it
    EXPECT_EQ(walFilesLeft(), QStringList());

    addBook(u"A2"_s, u"西游记"_s);
    clock.advanceSeconds(1);
    ASSERT_EQ(restoreBackup(session, clock, wal).result, RestoreResult::Restored);
    EXPECT_EQ(test::readFileBytes(test::databaseFile()).mid(18, 2), QByteArray("\x01\x01"));
    EXPECT_EQ(tableRows(kBookTable).size(), 1);

    clock.advanceSeconds(1);
    const QString later = makeBackup(session, clock);
    ASSERT_FALSE(later.isEmpty());
    EXPECT_EQ(walFilesLeft(), QStringList());
    addBook(u"A3"_s, u"水浒传"_s);
    clock.advanceSeconds(1);
    const RestoreOutcome again = restoreBackup(session, clock, later);
    ASSERT_EQ(again.result, RestoreResult::Restored) << again.message.toStdString();
    EXPECT_EQ(tableRows(kBookTable).size(), 1);
    session.close();
    EXPECT_EQ(walFilesLeft(), QStringList());
}

// Another program in the middle of a write keeps its file: the restore waits
// for it as a statement does, then gives up and changes nothing.
TEST_F(RestoreTest, ALibraryInUseByAnotherProgramIsNotReplaced)
{
    SKIP_ON_SERVER();
    addBook(u"A1"_s, u"红楼梦"_s);
    const QString backup = makeBackup(session, clock);
    Database other;
    ASSERT_TRUE(other.open(test::databaseFile(), false));
    ASSERT_TRUE(other.beginTransaction());
    ASSERT_TRUE(other.execute(u"insert into 图书数据 (图书编号) values ('B1')"_s));
    clock.advanceSeconds(1);
    const RestoreOutcome outcome = restoreBackup(session, clock, backup);
    EXPECT_EQ(outcome.result, RestoreResult::SwapFailed);
    ASSERT_TRUE(other.commitTransaction());
    EXPECT_TRUE(database.isOpen());
    EXPECT_EQ(tableRows(kBookTable).size(), 2);
    EXPECT_EQ(QDir(folder.path()).entryList({u".*restore*"_s}, QDir::Files | QDir::Hidden),
              QStringList());
}

// The question before a restore counts what it takes back: lendings and
// returns recorded since the backup, books and readers added since, and
// those deleted since that come back.
TEST_F(RestoreTest, TheQuestionCountsWhatTheRestoreUndoes)
{
    const auto lend = [this](const QString &book, const QString &day, const QString &back) {
        ASSERT_TRUE(database.execute(
            u"insert into 借阅报表 values('2016',?,'书','初一(1)班 甲',?,?)"_s, {book, day, back}));
    };
    addBook(u"A1"_s, u"书一"_s);
    addBook(u"A2"_s, u"书二"_s);
    addReader(u"初一(1)班"_s, u"甲"_s, u"1"_s);
    addReader(u"初一(1)班"_s, u"乙"_s, u"2"_s);
    lend(u"A1"_s, u"2016年3月1日"_s, {}); // out when the backup is made
    lend(u"A2"_s, u"2016年2月1日"_s, u"2016年2月9日"_s);
    const QString backup = makeBackup(session, clock);
    ASSERT_FALSE(backup.isEmpty());

    ASSERT_TRUE(
        database.execute(u"update 借阅报表 set 还书日期='2016年3月22日' where 图书编号='A1'"_s));
    lend(u"A2"_s, u"2016年3月22日"_s, {});
    lend(u"A1"_s, u"2016年3月22日"_s, u"2016年3月23日"_s); // lent and back since
    for (int i = 0; i < 3; ++i)
        addBook(u"B%1"_s.arg(i), u"新书"_s); // an import
    addReader(u"初一(2)班"_s, u"丙"_s, u"3"_s);
    ASSERT_TRUE(database.execute(u"delete from 读者数据 where 借书证号='2'"_s));

    const std::optional<UndoneByRestore> undone = undoneByRestore(database, backup);
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->lendings, 2);
    EXPECT_EQ(undone->returns, 2);
    EXPECT_EQ(undone->booksAdded, 3);
    EXPECT_EQ(undone->readersAdded, 1);
    EXPECT_EQ(undone->booksBack, 0);
    EXPECT_EQ(undone->readersBack, 1);
    const QString question = restoreQuestion(inspectBackup(backup), undone);
    EXPECT_TRUE(question.contains(
        u"恢复将撤销备份之后的：借书 2 次，还书 2 次，导入或添加的图书 3 本、读者 1 人；"
        u"备份之后删除的图书 0 本、读者 1 人将重新出现。"_s))
        << question.toStdString();

    // A library that cannot be compared says so rather than counting nothing.
    EXPECT_FALSE(undoneByRestore(database, folder.file(u"无此文件.sdb"_s)));
    EXPECT_TRUE(restoreQuestion(inspectBackup(backup), std::nullopt)
                    .contains(u"不能列出恢复将撤销哪些操作"_s));
}

} // namespace
