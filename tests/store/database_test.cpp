/*
 * Runs Database, RecordSet and BooksTable against a file holding the library tables. Bound values
 * come back byte for byte, and text with a second statement is refused. Each failure answers false
 * or nothing instead of crashing, and a transaction ends by commit, rollback, close or SQLite's
 * own rollback. SetUp makes the tables, and the column helper turns one query into a list of one
 * column's values. A file copied in from elsewhere must read as it is and keep its bytes.
 */
#include "store/bookstable.h"
#include "store/database.h"
#include "store/recordset.h"
#include "store/schema.h"
#include "store/tablecheck.h"
#include "support/tempfolder.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;
using songtao::test::TempFolder;

namespace {

// A database with the four library tables in a fresh folder.
class LibraryDatabase : public ::testing::Test
{
protected:
    // Each test starts only once ensureLibraryTables answers with an empty list for the test
    // database file.
    void SetUp() override
    {
        ASSERT_EQ(ensureLibraryTables(database, test::databaseFile()), QStringList());
    }

    // Binds the values, walks every row and gathers the named column in row order; the closing
    // call frees records for the next query. A failed query counts as a test failure but does not
    // stop the test.
    QStringList column(const QString &statement, const QString &name,
                       const QStringList &values = {})
    {
        QStringList result;
        EXPECT_TRUE(records.query(statement, values)) << statement.toStdString();
        while (records.step())
            result << records.readColumn(name);
        records.close();
        return result;
    }

    TempFolder folder;
    Database database;
    // Built on database, so it must be declared after it; it is then destroyed before it.
    RecordSet records{database};
};

TEST_F(LibraryDatabase, HostileValuesAreStoredAndComparedExactly)
{
    // Quotes, comment and statement marks, a LIKE wildcard, a character outside the Basic
    // Multilingual Plane and the empty string, all of which must pass through as plain data.
    const QStringList hostile = {
        u"O'Brien"_s,
        u"x'); DROP TABLE 读者数据; --"_s,
        u"' OR '1'='1"_s,
        u"100%"_s,
        u"a;b"_s,
        u"-- comment"_s,
        u"\"双引号\""_s,
        u"𠮷"_s,
        u""_s,
    };
    for (const QString &value : hostile) {
        // Each value is bound, never pasted into the text, and fills both the second and the third
        // of the six columns.
        ASSERT_TRUE(database.execute(u"insert into 读者数据 values(?,?,?,?,?,?)"_s,
                                     {u"班"_s, value, value, u"0"_s, u"0"_s, u"0"_s}));
    }
    EXPECT_TRUE(database.tableExists(kReaderTable));
    EXPECT_EQ(column(u"select * from 读者数据"_s, u"姓名"_s), hostile);
    for (const QString &value : hostile) {
        // Looking each value up by a bound parameter must find exactly its own row, so no two
        // hostile values compare equal.
        EXPECT_EQ(column(u"select * from 读者数据 where 借书证号 = ?"_s, u"借书证号"_s, {value}),
                  QStringList{value});
    }
    // A lower-case spelling finds nothing, because the comparison of bound text is exact.
    EXPECT_TRUE(
        column(u"select * from 读者数据 where 借书证号 = ?"_s, u"借书证号"_s, {u"o'brien"_s})
            .isEmpty());
}

TEST_F(LibraryDatabase, StatementTextCannotCarryASecondStatement)
{
    // The whole text is refused, and the count below shows that the first insert did not run
    // either.
    EXPECT_FALSE(database.execute(u"insert into 借出数据 values('a','b'); delete from 读者数据"_s));
    EXPECT_EQ(database.queryInteger(u"select count(*) from 借出数据"_s), 0);
}

TEST_F(LibraryDatabase, FailuresGiveFalseNeverACrash)
{
    EXPECT_FALSE(database.execute(u""_s));
    EXPECT_FALSE(database.execute(u"insert into 没有的表 values('1')"_s));
    EXPECT_FALSE(database.execute(u"insert into 借出数据 values(?,?)"_s, {u"only one"_s}));
    EXPECT_FALSE(database.execute(u"selectt"_s));
    // An update that matches no row still succeeds: true means the statement ran, not that rows
    // changed.
    EXPECT_TRUE(database.execute(u"update 借出数据 set 借书证号 = '0' where 图书编号 = 'none'"_s));

    // Two begins: the second fails and the first stays open; one commit ends it.
    EXPECT_TRUE(database.beginTransaction());
    EXPECT_FALSE(database.beginTransaction());
    EXPECT_TRUE(database.inTransaction());
    EXPECT_TRUE(database.commitTransaction());
    EXPECT_FALSE(database.commitTransaction());

    // A closed connection fails every call, including a read through records.
    database.close();
    EXPECT_FALSE(database.execute(u"delete from 借出数据"_s));
    EXPECT_FALSE(database.beginTransaction());
    EXPECT_FALSE(database.tableExists(kBookTable));
    EXPECT_FALSE(records.query(u"select * from 借出数据"_s));
    EXPECT_EQ(database.queryInteger(u"select 1"_s), std::nullopt);
}

TEST_F(LibraryDatabase, RollbackAndCloseDiscardTheOpenTransaction)
{
    const auto count = [&] {
        return database.queryInteger(u"select count(*) from 借出数据"_s);
    };
    ASSERT_TRUE(database.beginTransaction());
    ASSERT_TRUE(database.execute(u"insert into 借出数据 values(?,?)"_s, {u"A1"_s, u"1"_s}));
    EXPECT_TRUE(database.rollbackTransaction());
    EXPECT_EQ(count(), 0);
    // The next transaction commits normally.
    ASSERT_TRUE(database.beginTransaction());
    ASSERT_TRUE(database.execute(u"insert into 借出数据 values(?,?)"_s, {u"A2"_s, u"2"_s}));
    ASSERT_TRUE(database.commitTransaction());
    EXPECT_EQ(count(), 1);

    ASSERT_TRUE(database.beginTransaction());
    ASSERT_TRUE(database.execute(u"insert into 借出数据 values(?,?)"_s, {u"A3"_s, u"3"_s}));
    // Closing with a transaction open discards it, so only A2's row is found after reopening.
    database.close();
    ASSERT_TRUE(database.open(test::databaseFile(), false));
    EXPECT_EQ(count(), 1);
}

TEST_F(LibraryDatabase, NothingRunsOutsideATransactionThatSQLiteRolledBack)
{
    // SQLite ends a transaction on its own on a full disk or an I/O error; a
    // trigger's RAISE(ROLLBACK) does the same here.
    ASSERT_TRUE(
        database.execute(u"CREATE TRIGGER gone BEFORE INSERT ON 借出数据 "
                         u"WHEN NEW.借书证号 = 'boom' BEGIN SELECT RAISE(ROLLBACK, 'x'); END"_s));
    const auto count = [&] {
        return database.queryInteger(u"select count(*) from 借出数据"_s);
    };
    const QString insert = u"insert into 借出数据 values(?,?)"_s;
    ASSERT_TRUE(database.beginTransaction());
    ASSERT_TRUE(database.execute(insert, {u"A1"_s, u"1"_s}));
    EXPECT_FALSE(database.execute(insert, {u"A2"_s, u"boom"_s}));
    // The trigger ended the transaction, and Database no longer counts itself inside one.
    EXPECT_FALSE(database.inTransaction());
    // The rest of the work would last on its own, without the rows before.
    EXPECT_FALSE(database.execute(insert, {u"A3"_s, u"3"_s}));
    // A1 went with the rollback, so the count stays at zero.
    EXPECT_FALSE(database.commitTransaction());
    EXPECT_EQ(count(), 0);

    // Once the transaction is over, the database works as before.
    EXPECT_TRUE(database.execute(insert, {u"A4"_s, u"4"_s}));
    ASSERT_TRUE(database.beginTransaction());
    // Transaction tracking works again: a nested begin fails as it did before.
    EXPECT_FALSE(database.beginTransaction());
    ASSERT_TRUE(database.execute(insert, {u"A5"_s, u"5"_s}));
    ASSERT_TRUE(database.commitTransaction());
    EXPECT_EQ(count(), 2);
}

TEST_F(LibraryDatabase, OpenWithoutCreateNeedsAnExistingFile)
{
    Database other;
    EXPECT_FALSE(other.open(folder.file(u"missing.sdb"_s), false));
    EXPECT_FALSE(QFile::exists(folder.file(u"missing.sdb"_s)));
    EXPECT_TRUE(other.open(test::databaseFile(), false));
    // A failed open leaves the object closed, even though it held an open file from the line
    // above.
    EXPECT_FALSE(other.open(u""_s, true));
    EXPECT_FALSE(other.isOpen());
}

TEST_F(LibraryDatabase, BookCountFollowsEveryWrite)
{
    BooksTable books(database);
    EXPECT_EQ(books.count(), 0);
    // Sixteen values, one for each column the book table takes.
    const QStringList row(16, u"x"_s);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(books.insert(row));
    EXPECT_EQ(books.count(), 3);
    ASSERT_TRUE(books.clear());
    EXPECT_EQ(books.count(), 0);
    database.close();
    // A closed database gives a count of zero rather than the last known three.
    EXPECT_EQ(books.count(), 0);
}

TEST(LegacyDatabase, OpensAFileWrittenByAnotherToolAndUsesItUnchanged)
{
    TempFolder folder;
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/legacy.sdb"), test::databaseFile()));
    // QFile::copy keeps the source's permissions, which may be read-only; the copy must be
    // writable, so that the unchanged bytes at the end mean something.
    QFile::setPermissions(test::databaseFile(), QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = test::readFileBytes(test::databaseFile());

    Database database;
    EXPECT_EQ(ensureLibraryTables(database, test::databaseFile()), QStringList());

    RecordSet records(database);
    ASSERT_TRUE(records.query(u"select * from 图书数据 where 图书编号 = ?"_s, {u"A00002"_s}));
    // countAndRewind counts the single match and puts the walk back before it, so the step below
    // still reaches that row.
    ASSERT_TRUE(records.countAndRewind());
    EXPECT_EQ(records.recordCount(), 1);
    ASSERT_TRUE(records.step());
    EXPECT_EQ(records.readColumn(u"书名"_s), u"癮君子的皘字"_s);
    EXPECT_EQ(records.readColumn(u"出版处"_s), u"上海译文出版社"_s);
    records.close();

    ASSERT_TRUE(records.query(u"select * from 读者数据 where 借书证号 = ?"_s, {u"201409001"_s}));
    ASSERT_TRUE(records.step());
    EXPECT_EQ(records.readColumn(u"班别"_s), u"初一(3)班"_s);
    EXPECT_EQ(records.readColumn(u"日期编号串"_s), u"2016年3月21日"_s);
    records.close();

    EXPECT_EQ(database.queryInteger(u"select count(*) from 借阅报表 where 年份=2016"_s), 1);
    EXPECT_EQ(
        database.queryInteger(u"select count(*) from 图书数据 where 书名 like ?"_s, {u"%君子%"_s}),
        1);
    database.close();
    // Ensuring the tables and reading did not change one byte of the file.
    EXPECT_EQ(test::readFileBytes(test::databaseFile()), before);
}

} // namespace
