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
    EXPECT_EQ(libraryRows(copy), libraryRows(test::databaseFile()));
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

TEST_F(BackupTest, AMissingOrUnreadableDatabaseIsNoBackup)
{
    session.close();
    ASSERT_TRUE(QFile::remove(test::databaseFile()));
    // An older file under the backup's name must not count as a good backup.
    ASSERT_TRUE(test::writeFileBytes(folder.file(u"数据库2016年3月21日15时40分6秒.sdb"_s), "old"));
    EXPECT_FALSE(backupDatabase(session, clock));
    EXPECT_EQ(test::readFileBytes(folder.file(u"数据库2016年3月21日15时40分6秒.sdb"_s)), "old");
}

} // namespace
