/*
 * Checks RecordSet's walk over a query: query prepares and binds, countAndRewind counts the rows
 * and returns to before the first, and step moves on. readColumn answers an empty string wherever
 * there is no value to give. The fixture makes its own file with one four-column table of three
 * rows; one row holds a NULL and one a value far longer than its declared size. The last test
 * covers takeEveryRow and takeOwnTableRows, which must report a walk cut short.
 */
#include "store/database.h"
#include "store/owntables.h"
#include "store/recordset.h"
#include "store/settingstable.h"
#include "store/tablerows.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;
using songtao::test::TempFolder;

namespace {

class RecordSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(database.open(folder.file(u"records.sdb"_s), true));
        ASSERT_TRUE(database.execute(
            u"CREATE TABLE 借阅报表 (年份 TEXT(4), 图书编号 TEXT(10), 书名 TEXT(50), Title TEXT)"_s));
        ASSERT_TRUE(database.execute(u"insert into 借阅报表 values('2016','A1','红楼梦','x')"_s));
        // 2017 is written unquoted, and the column's TEXT affinity stores it as the text '2017'.
        ASSERT_TRUE(database.execute(u"insert into 借阅报表 values(2017,'A2',NULL,'y')"_s));
        // Two hundred characters go into a column declared TEXT(50), a size SQLite does not
        // enforce.
        ASSERT_TRUE(database.execute(u"insert into 借阅报表 values('2016','A3',?,'z')"_s,
                                     {u"很长的书名"_s.repeated(40)}));
    }

    TempFolder folder;
    Database database;
    RecordSet records{database};
};

TEST_F(RecordSetTest, CountsRewindsAndWalks)
{
    // The integer 2016 is compared with a TEXT column, so SQLite converts it to text, and both
    // '2016' rows, A1 and A3, match.
    ASSERT_TRUE(records.query(u"select * from 借阅报表 where 年份=2016"_s));
    EXPECT_EQ(records.recordCount(), 0); // nothing counted yet
    ASSERT_TRUE(records.countAndRewind());
    EXPECT_EQ(records.recordCount(), 2);
    // Two rows are counted and none read yet, so the walk is not at its end.
    EXPECT_FALSE(records.atEnd());
    EXPECT_EQ(records.readColumn(u"书名"_s), u""_s); // no current row before the first step

    ASSERT_TRUE(records.step());
    EXPECT_EQ(records.readColumn(u"图书编号"_s), u"A1"_s);
    ASSERT_TRUE(records.step());
    // A value longer than its declared size comes back whole.
    EXPECT_EQ(records.readColumn(u"书名"_s), u"很长的书名"_s.repeated(40));
    EXPECT_FALSE(records.step());
    EXPECT_TRUE(records.atEnd());
    EXPECT_FALSE(records.step()); // stepping past the end stays there
    EXPECT_EQ(records.readColumn(u"书名"_s), u""_s);
    records.close();
    EXPECT_TRUE(records.atEnd());
    records.close(); // harmless twice
}

TEST_F(RecordSetTest, ReadsColumnsByNameWithOnlyAsciiLettersFolded)
{
    ASSERT_TRUE(records.query(u"select * from 借阅报表 where 图书编号 = 'A2'"_s));
    ASSERT_TRUE(records.step());
    EXPECT_EQ(records.readColumn(u"年份"_s), u"2017"_s); // stored as text by affinity
    EXPECT_EQ(records.readColumn(u"书名"_s), u""_s); // NULL
    // Plain ASCII letters in a column name match whatever their case.
    EXPECT_EQ(records.readColumn(u"title"_s), u"y"_s);
    EXPECT_EQ(records.readColumn(u"TITLE"_s), u"y"_s);
    // A leading part of a name is no match; the name must be whole.
    EXPECT_EQ(records.readColumn(u"书"_s), u""_s);
    EXPECT_EQ(records.readColumn(u"没有"_s), u""_s);
    // An index past the last column also gives an empty string.
    EXPECT_EQ(records.readColumn(99), u""_s);
}

TEST_F(RecordSetTest, NoMatchMeansAtEndBeforeAnyStep)
{
    // Bound text compares exactly, so a1 misses A1; with nothing counted, the walk is at its end
    // before any step.
    ASSERT_TRUE(records.query(u"select * from 借阅报表 where 图书编号 = ?"_s, {u"a1"_s}));
    ASSERT_TRUE(records.countAndRewind());
    EXPECT_EQ(records.recordCount(), 0);
    EXPECT_TRUE(records.atEnd());
}

TEST_F(RecordSetTest, BadStatementsFailAtQueryTime)
{
    EXPECT_FALSE(records.query(u"select 没有的列 from 借阅报表"_s));
    EXPECT_FALSE(records.query(u"select * from 没有的表"_s));
    EXPECT_FALSE(records.query(u""_s));
    // A second statement is refused whole, as Database::execute refuses it,
    // never run in part; a closing ";" and blanks are no statement.
    EXPECT_FALSE(records.query(u"select * from 借阅报表; delete from 借阅报表"_s));
    EXPECT_FALSE(database.execute(u"delete from 借阅报表 where 1=0; delete from 借阅报表"_s));
    // A trailing semicolon, a newline and blanks are accepted as one statement.
    EXPECT_TRUE(records.query(u"select * from 借阅报表 ;\n "_s));
    // One placeholder with no value fails, and the failed query leaves no walk behind: counting
    // and stepping both fail.
    EXPECT_FALSE(records.query(u"select * from 借阅报表 where 年份 = ?"_s, {}));
    EXPECT_TRUE(records.atEnd());
    EXPECT_FALSE(records.countAndRewind());
    EXPECT_FALSE(records.step());
}

TEST_F(RecordSetTest, ANewQueryOrAClosedDatabaseEndsTheWalk)
{
    ASSERT_TRUE(records.query(u"select * from 借阅报表"_s));
    ASSERT_TRUE(records.step());
    // Closing the database under a walk ends it. Reopening does not bring the old statement back,
    // and a fresh query sees all three rows.
    database.close();
    EXPECT_FALSE(records.step());
    EXPECT_TRUE(records.atEnd());
    EXPECT_EQ(records.readColumn(u"年份"_s), u""_s);
    ASSERT_TRUE(database.open(folder.file(u"records.sdb"_s), false));
    EXPECT_FALSE(records.step()); // the old statement belongs to the closed connection
    ASSERT_TRUE(records.query(u"select * from 借阅报表"_s));
    ASSERT_TRUE(records.countAndRewind());
    EXPECT_EQ(records.recordCount(), 3);
}

// A walk that stops at a failed step is no answer: the rows it missed would
// otherwise pass for rows never written.
TEST_F(RecordSetTest, TakingEveryRowFailsWhenTheWalkIsCutShort)
{
    QStringList titles;
    // Collects value(0), the first of the columns asked for, here 图书编号.
    const auto takeTitle = [&](const TableRows &row) {
        titles << row.value(0);
    };
    EXPECT_TRUE(takeEveryRow(database, u"select * from 借阅报表 order by rowid"_s, {},
                             {u"图书编号"_s}, takeTitle));
    EXPECT_EQ(titles, (QStringList{u"A1"_s, u"A2"_s, u"A3"_s}));

    titles.clear();
    // The callback closes the database after the first row, so the next step fails and
    // takeEveryRow answers false with A1 alone taken.
    EXPECT_FALSE(takeEveryRow(database, u"select * from 借阅报表 order by rowid"_s, {},
                              {u"图书编号"_s}, [&](const TableRows &row) {
                                  takeTitle(row);
                                  database.close();
                              }));
    EXPECT_EQ(titles, QStringList{u"A1"_s});
    ASSERT_TRUE(database.open(folder.file(u"records.sdb"_s), false));

    // A query on a missing table fails rather than answering with no rows.
    EXPECT_FALSE(takeEveryRow(database, u"select * from 无此表"_s, {}, {}, takeTitle));

    // A newer table not made yet holds no rows; once made, its own columns.
    QStringList settings;
    const auto takeSetting = [&](const TableRows &row) {
        settings << row.value(1);
    };
    // takeOwnTableRows answers true with no rows for a table not made yet. Once the table is made,
    // it gives the inserted row, whose value(1) is 松涛.
    EXPECT_TRUE(takeOwnTableRows(database, kSettingsTable, takeSetting));
    EXPECT_TRUE(settings.isEmpty());
    ASSERT_TRUE(ensureOwnTable(database, kSettingsTable));
    ASSERT_TRUE(database.execute(u"insert into "_s + kSettingsTable + u" values('校名','松涛')"_s));
    EXPECT_TRUE(takeOwnTableRows(database, kSettingsTable, takeSetting));
    EXPECT_EQ(settings, QStringList{u"松涛"_s});
}

} // namespace
