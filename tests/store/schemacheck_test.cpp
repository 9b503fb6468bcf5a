#include "store/bookstatustable.h"
#include "store/classrenamestable.h"
#include "store/database.h"
#include "store/duedatestable.h"
#include "store/lendingreaderstable.h"
#include "store/schemacheck.h"
#include "store/settingstable.h"
#include "store/stocktakescanstable.h"
#include "store/stocktakestable.h"
#include "store/tablecheck.h"
#include "support/tempfolder.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// Every table the program writes, made by its own module, is the
// program's own: a table added to the store without being known to the
// check would make every library holding it be refused.
TEST(SchemaCheck, EveryTableTheProgramWritesIsItsOwn)
{
    test::TempFolder folder;
    const QString path = folder.file(u"数据库.sdb"_s);
    Database database;
    ASSERT_TRUE(ensureLibraryTables(database, path).isEmpty());
    ASSERT_TRUE(SettingsTable(database).write(u"保留备份份数"_s, u"3"_s));
    QString id;
    ASSERT_TRUE(StocktakesTable(database).insertOpen({u"甲"_s}, u"2016年3月21日"_s, id));
    ASSERT_TRUE(StocktakeScansTable(database).create());
    ASSERT_TRUE(
        StocktakeScansTable(database).insert(id, {u"A1"_s, u"A1"_s, u"在架"_s, u"t"_s, {}}));
    ASSERT_TRUE(DueDatesTable(database).record(u"A1"_s, {u"1"_s, u"2016年3月21日"_s, u"4-20"_s}));
    ASSERT_TRUE(
        LendingReadersTable(database).insert({u"A1"_s, u"2016年3月21日"_s, u"甲"_s, u"1"_s}));
    ASSERT_TRUE(ClassRenamesTable(database).insertBatch({{u"一年级"_s, u"二年级"_s}}, u"9-1"_s));
    ASSERT_TRUE(BookStatusTable(database).markLost({u"A1"_s}, u"2016年3月21日"_s));
    ASSERT_EQ(database.tableNames()->size(), 11);
    EXPECT_EQ(foreignSchemaProblems(database), QStringList());
    EXPECT_EQ(libraryProblems(database), QStringList());

    // A file an earlier install wrote, by another program than ours.
    Database legacy;
    ASSERT_TRUE(legacy.openForeign(QStringLiteral(TEST_DATA_DIR "/legacy.sdb"), true));
    EXPECT_EQ(foreignSchemaProblems(legacy), QStringList());
}

// A file from outside runs nothing it declares and no statement on it runs
// past its time: an endless query gives up, and says why.
TEST(SchemaCheck, AForeignFileIsReadInBoundedTime)
{
    test::TempFolder folder;
    const QString path = folder.file(u"数据库.sdb"_s);
    {
        Database database;
        ASSERT_TRUE(ensureLibraryTables(database, path).isEmpty());
        ASSERT_TRUE(database.execute(u"CREATE VIEW 永远 AS WITH RECURSIVE n(x) AS "
                                     u"(SELECT 1 UNION ALL SELECT x+1 FROM n) SELECT x FROM n"_s));
    }
    const QByteArray before = test::readFileBytes(path);
    Database foreign;
    ASSERT_TRUE(foreign.openForeign(path, true, std::chrono::milliseconds(300)));
    EXPECT_EQ(foreignSchemaProblems(foreign), QStringList{u"有本系统不认识的视图：永远"_s});
    EXPECT_FALSE(foreign.queryInteger(u"select count(*) from 永远"_s)); // views never run
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(foreign.queryInteger(u"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
                                      u"SELECT x+1 FROM n) SELECT count(*) FROM n"_s));
    EXPECT_LT(elapsed.elapsed(), 5000);
    EXPECT_TRUE(foreign.timedOut());
    foreign.close();
    EXPECT_EQ(test::readFileBytes(path), before);
}

} // namespace
