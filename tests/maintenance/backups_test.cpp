#include "common/atomicfile.h"
#include "maintenance/backups.h"
#include "store/recordset.h"
#include "store/schema.h"
#include "support/libraryfixture.h"

#include <QDir>
#include <QFile>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class BackupTest : public test::LibraryFixture
{
protected:
    // Every row of the book and reader tables of the library at `path`.
    static QStringList libraryRows(const QString &path)
    {
        Database copy;
        QStringList rows;
        if (!copy.openReadOnly(path))
            return {u"cannot open"_s};
        for (const QString &table : {kBookTable, kReaderTable}) {
            RecordSet records(copy);
            if (!records.query(u"select * from "_s + table))
                return {u"cannot read"_s};
            while (records.step())
                rows << records.readColumn(1);
        }
        return rows;
    }

    QStringList backupNames() const
    {
        QStringList names;
        for (const QString &path : listBackups(folder.path()))
            names << path.mid(folder.path().size() + 1);
        return names;
    }
};

TEST_F(BackupTest, NamesFollowTheDateTimeText)
{
    const struct
    {
        QTime time;
        QString name;
    } cases[] = {
        {QTime(15, 40, 6), u"数据库2016年3月21日15时40分6秒.sdb"_s},
        {QTime(15, 40, 0), u"数据库2016年3月21日15时40分.sdb"_s},
        {QTime(15, 0, 0), u"数据库2016年3月21日15时.sdb"_s},
        {QTime(0, 0, 0), u"数据库2016年3月21日.sdb"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(backupFileName(QDateTime(QDate(2016, 3, 21), c.time)), c.name);
}

TEST_F(BackupTest, CopiesTheOpenLibraryAndListsIt)
{
    addBook(u"A1"_s, u"红楼梦"_s);
    addReader(u"班"_s, u"名"_s, u"1"_s);
    ASSERT_TRUE(backupDatabase(session, clock));
    const QString copy = folder.file(u"数据库2016年3月21日15时40分6秒.sdb"_s);
    if (!database.isServer()) {
        EXPECT_EQ(libraryRows(copy), libraryRows(test::databaseFile()));
    }
    EXPECT_EQ(libraryRows(copy).size(), 2);
    EXPECT_EQ(listBackups(folder.path()), QStringList{copy});

    // A midnight backup is listed too; files that do not fit the pattern are not.
    clock.set(QDateTime(QDate(2016, 3, 22), QTime(0, 0)));
    ASSERT_TRUE(backupDatabase(session, clock));
    ASSERT_TRUE(test::writeFileBytes(folder.file(u"数据库备份.sdb"_s), "x"));
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"数据库2017年1月1日.sdb"_s));
    ASSERT_TRUE(test::writeFileBytes(folder.file(u"数据库1999年x月y日旧.sdb"_s), "x"));
    // Newest first; a name without a moment counts by the file's own time.
    QFile undated(folder.file(u"数据库1999年x月y日旧.sdb"_s));
    ASSERT_TRUE(undated.open(QIODevice::Append));
    ASSERT_TRUE(undated.setFileTime(QDateTime(QDate(2016, 3, 21), QTime(20, 0)),
                                    QFileDevice::FileModificationTime));
    undated.close();
    EXPECT_EQ(backupNames(),
              (QStringList{u"数据库2016年3月22日.sdb"_s, u"数据库1999年x月y日旧.sdb"_s,
                           u"数据库2016年3月21日15时40分6秒.sdb"_s}));
}

// Clearing the books and importing within one second once left a single
// backup, of an empty catalogue: the only copy of the books was gone.
TEST_F(BackupTest, ABackupNeverReplacesAnother)
{
    addBook(u"A1"_s, u"红楼梦"_s);
    ASSERT_TRUE(backupDatabase(session, clock));
    ASSERT_TRUE(database.deleteAllRows(kBookTable));
    ASSERT_TRUE(backupDatabase(session, clock));
    // A name taken by something else is passed over too.
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"数据库2016年3月21日15时40分6秒-3.sdb"_s));
    ASSERT_TRUE(backupDatabase(session, clock));
    EXPECT_EQ(backupNames(),
              (QStringList{u"数据库2016年3月21日15时40分6秒-4.sdb"_s,
                           u"数据库2016年3月21日15时40分6秒-2.sdb"_s,
                           u"数据库2016年3月21日15时40分6秒.sdb"_s}));
    EXPECT_EQ(libraryRows(folder.file(u"数据库2016年3月21日15时40分6秒.sdb"_s)).size(), 1);
    EXPECT_TRUE(libraryRows(folder.file(u"数据库2016年3月21日15时40分6秒-2.sdb"_s)).isEmpty());
    // Nothing half-made is left behind.
    EXPECT_TRUE(QDir(folder.path()).entryList({u"*.tmp"_s}, QDir::Files | QDir::Hidden).isEmpty());
}

// A write of another program in the middle of the copy: the backup is one
// whole state of the library, checked before it gets its name.
TEST_F(BackupTest, ACopyTakenWhileAnotherProgramWritesIsWhole)
{
    SKIP_ON_SERVER();
    for (int i = 0; i < 3000; ++i)
        addBook(u"B%1"_s.arg(i), QString(u"书名"_s).repeated(20));
    Database other;
    ASSERT_TRUE(other.open(test::databaseFile(), false));
    ASSERT_TRUE(other.beginTransaction());
    ASSERT_TRUE(other.execute(u"delete from 图书数据 where 图书编号 like 'B1%'"_s));
    // The other program's transaction is not committed: the copy holds the
    // books as they were.
    ASSERT_TRUE(backupDatabase(session, clock));
    ASSERT_TRUE(other.commitTransaction());
    EXPECT_EQ(libraryRows(folder.file(u"数据库2016年3月21日15时40分6秒.sdb"_s)).size(), 3000);
}

// Keeping two: a name freed by the pruning was taken again by the next
// backup of the same second, which then sorted as the oldest, so that the
// one after it deleted the newest backup and kept an older one.
TEST_F(BackupTest, KeepingTheNewestCountsTheBackupsOfOneSecondInOrder)
{
    ASSERT_TRUE(saveKeptBackups(database, 2));
    const QString stem = u"数据库2016年3月21日15时40分6秒"_s;
    for (int n = 1; n <= 5; ++n) {
        addBook(u"A%1"_s.arg(n), u"书"_s);
        ASSERT_TRUE(backupDatabase(session, clock));
    }
    EXPECT_EQ(backupNames(), (QStringList{stem + u"-5.sdb"_s, stem + u"-4.sdb"_s}));
    EXPECT_EQ(libraryRows(folder.file(stem + u"-5.sdb"_s)).size(), 5);
    EXPECT_EQ(libraryRows(folder.file(stem + u"-4.sdb"_s)).size(), 4);
    // A later second starts again at the plain name.
    clock.set(clock.now().addSecs(1));
    ASSERT_TRUE(backupDatabase(session, clock));
    EXPECT_EQ(backupNames(),
              (QStringList{u"数据库2016年3月21日15时40分7秒.sdb"_s, stem + u"-5.sdb"_s}));
}

// A backup killed half-way left its hidden copy and journal for ever; one
// another program is making at this moment must stay.
TEST_F(BackupTest, ABackupRemovesTheCopiesKilledProgramsLeft)
{
    const QString stem = u".数据库2016年3月21日15时40分5秒.sdb."_s;
    const QStringList abandoned = {stem + u"1a2b.tmp"_s, stem + u"1a2b.tmp-journal"_s,
                                   stem + u"3c4d.tmp-journal"_s};
    for (const QString &name : abandoned)
        ASSERT_TRUE(test::writeFileBytes(folder.file(name), QByteArray(4096, 'x')));
    HeldTemporary inProgress(folder.file(u"数据库2016年3月21日15时40分6秒.sdb"_s),
                             FileAccess::Private);
    ASSERT_TRUE(inProgress.isValid());
    const QString inProgressJournal = inProgress.path() + u"-journal"_s;
    ASSERT_TRUE(test::writeFileBytes(inProgressJournal, "j"));
    // Not of our naming: somebody else's.
    const QStringList others = {u".other.tmp"_s, u".数据库笔记.txt"_s};
    for (const QString &name : others)
        ASSERT_TRUE(test::writeFileBytes(folder.file(name), "x"));

    ASSERT_TRUE(backupDatabase(session, clock));
    for (const QString &name : abandoned)
        EXPECT_FALSE(QFile::exists(folder.file(name))) << name.toStdString();
    EXPECT_TRUE(QFile::exists(inProgress.path()));
    EXPECT_TRUE(QFile::exists(inProgressJournal));
    for (const QString &name : others)
        EXPECT_TRUE(QFile::exists(folder.file(name))) << name.toStdString();
    // The program that was making it has it still, and places it.
    EXPECT_EQ(placeUnderNewName(inProgress.path(),
                                [&] { return nextBackupPath(folder.path(), clock.now()); }),
              folder.file(u"数据库2016年3月21日15时40分6秒-2.sdb"_s));
}

TEST_F(BackupTest, AMissingOrUnreadableDatabaseIsNoBackup)
{
    SKIP_ON_SERVER();
    session.close();
    ASSERT_TRUE(QFile::remove(test::databaseFile()));
    // An older file under the backup's name must not count as a good backup.
    ASSERT_TRUE(test::writeFileBytes(folder.file(u"数据库2016年3月21日15时40分6秒.sdb"_s), "old"));
    EXPECT_FALSE(backupDatabase(session, clock));
    EXPECT_EQ(test::readFileBytes(folder.file(u"数据库2016年3月21日15时40分6秒.sdb"_s)), "old");
}

} // namespace
