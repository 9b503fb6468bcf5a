#include "store/database.h"
#include "store/owntables.h"
#include "store/recordset.h"
#include "store/server/placeholders.h"
#include "store/server/serverconnection.h"
#include "store/server/serverschema.h"
#include "support/testserver.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

class ServerLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.running()) << server.failure().toStdString();
        library = server.createLibrary();
        ASSERT_FALSE(library.isEmpty());
        QString error;
        ASSERT_TRUE(desk.openServer(library, &error)) << error.toStdString();
    }

    QStringList column(Database &database, const QString &statement)
    {
        QStringList values;
        RecordSet records(database);
        EXPECT_TRUE(records.query(statement)) << database.lastError().toStdString();
        while (records.step())
            values << records.readColumn(0);
        return values;
    }

    test::TestServer &server = test::TestServer::instance();
    QString library;
    Database desk;
};

TEST(ServerPlaceholders, AreNumberedOutsideQuotesOnly)
{
    int count = 0;
    EXPECT_EQ(numberedPlaceholders("select ?, '?', \"a?\", 'it''s ?', ? from t", &count),
              "select $1, '?', \"a?\", 'it''s ?', $2 from t");
    EXPECT_EQ(count, 2);
}

TEST(ServerAddress, IsShownWithoutItsPassword)
{
    const struct
    {
        QString given, shown;
    } cases[] = {
        {u"postgresql://desk:geheim@server/library"_s, u"postgresql://desk:***@server/library"_s},
        {u"postgresql://desk@server/library?password=geheim&sslmode=require"_s,
         u"postgresql://desk@server/library?password=***&sslmode=require"_s},
        {u"host=server dbname=library password='ge heim'"_s,
         u"host=server dbname=library password=***"_s},
        {u"postgresql:///library?service=school"_s, u"postgresql:///library?service=school"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ServerConnection::shownAddress(c.given), c.shown) << c.given.toStdString();
}

TEST_F(ServerLibrary, SetUpMakesEveryTableOnceAndRefusesAForeignDatabase)
{
    Database fresh;
    const QString name = server.createDatabase();
    ASSERT_TRUE(fresh.openServer(server.address(name)));
    ServerSetup first = setUpServerLibrary(fresh);
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_EQ(first.madeTables.size(), ownTables().size());
    EXPECT_EQ(fresh.tableNames()->size(), ownTables().size());
    const ServerSetup again = setUpServerLibrary(fresh);
    EXPECT_TRUE(again.ok) << again.message.toStdString();
    EXPECT_TRUE(again.madeTables.isEmpty());
    EXPECT_TRUE(serverLibraryProblems(fresh).isEmpty());

    Database other;
    const QString otherName = server.createDatabase();
    ASSERT_TRUE(server.run(otherName, u"create table invoices (id int)"_s));
    ASSERT_TRUE(other.openServer(server.address(otherName)));
    EXPECT_FALSE(serverLibraryProblems(other).isEmpty());
    const ServerSetup refused = setUpServerLibrary(other);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.message.contains(u"invoices"_s)) << refused.message.toStdString();
    EXPECT_EQ(other.tableNames(), QStringList{u"invoices"_s});
}

TEST_F(ServerLibrary, TextsComeBackAsTheyWereStored)
{
    // Rare name characters (outside GBK), the one pair Qt and the server
    // map differently, quotes and question marks inside values.
    const QStringList names{u"𠀀𪚥"_s, u"ḿ"_s, u"O'Brien?"_s, u"\"引号\""_s, u"张三"_s};
    for (const QString &name : names)
        ASSERT_TRUE(desk.execute(u"insert into 读者数据 values(?,?,?,?,?,?)"_s,
                                 {u"初一(1)班"_s, name, name, u"0"_s, u"0"_s, u"0"_s}));
    EXPECT_EQ(column(desk, u"select 姓名 from 读者数据 order by rowid"_s), names);
    EXPECT_EQ(
        desk.queryInteger(u"select count(*) from 读者数据 where 借书证号 = ?"_s, {u"O'Brien?"_s}),
        1);
    EXPECT_FALSE(desk.execute(u"insert into 借出数据 values(?,?)"_s, {u"A\u0000B"_s, u"1"_s}));
}

TEST_F(ServerLibrary, TableOrderIsTheOrderRowsWereWritten)
{
    for (const QString &card : {u"3"_s, u"1"_s, u"2"_s})
        ASSERT_TRUE(
            desk.execute(u"insert into 读者数据 values('班',?,?,'0','0','0')"_s, {card, card}));
    // An update writes a new row version elsewhere in the server's table.
    ASSERT_TRUE(desk.execute(u"update 读者数据 set 姓名 = '甲' where 借书证号 = '3'"_s));
    EXPECT_EQ(column(desk, u"select 借书证号 from 读者数据 order by rowid"_s),
              (QStringList{u"3"_s, u"1"_s, u"2"_s}));
    RecordSet records(desk);
    ASSERT_TRUE(records.query(u"select * from 读者数据 order by rowid"_s));
    EXPECT_EQ(records.columnNames().size(), 6); // the order column never shows
}

TEST_F(ServerLibrary, TheServerHoldsOneOpenLoanPerBook)
{
    ASSERT_TRUE(desk.execute(u"insert into 借出数据 values('A1','R1')"_s));
    EXPECT_FALSE(desk.execute(u"insert into 借出数据 values('A1','R2')"_s));
    // Returned rows (the no-loans marker) may repeat.
    ASSERT_TRUE(desk.execute(u"insert into 借出数据 values('A2','0')"_s));
    EXPECT_TRUE(desk.execute(u"insert into 借出数据 values('A2','0')"_s));
    EXPECT_EQ(desk.queryInteger(u"select count(*) from 借出数据"_s), 3);
}

TEST_F(ServerLibrary, ATransactionWithAFailedStatementIsNotReportedCommitted)
{
    ASSERT_TRUE(desk.beginWriteTransaction());
    ASSERT_TRUE(desk.execute(u"insert into 借出数据 values('B1','R1')"_s));
    EXPECT_FALSE(desk.execute(u"insert into 没有的表 values(1)"_s));
    EXPECT_FALSE(desk.execute(u"insert into 借出数据 values('B2','R1')"_s));
    EXPECT_FALSE(desk.commitTransaction());
    EXPECT_FALSE(desk.inTransaction());
    EXPECT_EQ(desk.queryInteger(u"select count(*) from 借出数据"_s), 0);
}

TEST_F(ServerLibrary, AWriterWaitsForAnotherDeskThenGivesUpAsBusy)
{
    Database other;
    ASSERT_TRUE(other.openServer(library));
    ASSERT_TRUE(other.beginWriteTransaction());
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(desk.beginWriteTransaction());
    EXPECT_TRUE(desk.wasBusy());
    EXPECT_GE(waited.elapsed(), ServerConnection::kLockTimeoutMs - 100);
    EXPECT_FALSE(desk.execute(u"insert into 借出数据 values('C1','R1')"_s));
    ASSERT_TRUE(other.commitTransaction());
    EXPECT_TRUE(desk.execute(u"insert into 借出数据 values('C1','R1')"_s));
}

TEST_F(ServerLibrary, AnotherDesksChangeMovesOnlyItsTablesStamps)
{
    Database other;
    ASSERT_TRUE(other.openServer(library));
    const qint64 stamp = desk.changeStamp();
    const qint64 books = desk.tableStamp(u"图书数据"_s);
    const qint64 loans = desk.tableStamp(u"借出数据"_s);
    ASSERT_TRUE(other.execute(u"insert into 借出数据 values('D1','R1')"_s));
    QElapsedTimer waited;
    waited.start();
    while (desk.changeStamp() == stamp && waited.elapsed() < 2000)
        QThread::msleep(10);
    EXPECT_NE(desk.changeStamp(), stamp);
    EXPECT_NE(desk.tableStamp(u"借出数据"_s), loans);
    EXPECT_EQ(desk.tableStamp(u"图书数据"_s), books);
    // Our own writes move our stamps at once, and are not counted twice.
    const qint64 before = desk.tableStamp(u"图书数据"_s);
    ASSERT_TRUE(desk.execute(u"insert into 图书数据 (图书编号) values('D2')"_s));
    EXPECT_NE(desk.tableStamp(u"图书数据"_s), before);
}

TEST_F(ServerLibrary, ConnectionFailuresNameTheirCause)
{
    const QString name = library.section(u'/', 3).section(u'?', 0, 0);
    ASSERT_TRUE(server.run(u"postgres"_s,
                           u"do $$ begin if not exists (select from pg_roles "
                           "where rolname = 'clerk') then create role clerk "
                           "login password 'right' in role password_checked, "
                           "songtao_lookup; end if; end $$"_s));
    const struct
    {
        QString address;
        QString cause;
    } cases[] = {
        {server.address(name, u"nobody_here"_s), u"服务器上没有这个账户"_s},
        {server.address(name, u"clerk"_s) + u"&password=wrong"_s, u"密码错误"_s},
        {server.address(u"no_such_library"_s), u"服务器上没有这个数据库"_s},
        {u"postgresql://admin@/x?host=/nonexistent&port=1"_s, u""_s},
    };
    for (const auto &c : cases) {
        Database database;
        QString error;
        EXPECT_FALSE(database.openServer(c.address, &error));
        EXPECT_TRUE(error.startsWith(u"无法连接图书馆服务器："_s)) << error.toStdString();
        EXPECT_TRUE(error.contains(c.cause)) << error.toStdString();
        EXPECT_FALSE(error.contains(u"wrong"_s)) << error.toStdString();
    }
}

TEST_F(ServerLibrary, TheLookUpRoleReadsButNeverWrites)
{
    const QString name = library.section(u'/', 3).section(u'?', 0, 0);
    ASSERT_TRUE(server.run(u"postgres"_s,
                           u"do $$ begin if not exists (select from pg_roles "
                           "where rolname = 'staffroom') then create role "
                           "staffroom login in role songtao_lookup; end if; "
                           "end $$"_s));
    ASSERT_TRUE(desk.execute(u"insert into 图书数据 (图书编号, 书名) values('E1', '红楼梦')"_s));
    Database lookup;
    ASSERT_TRUE(lookup.openServer(server.address(name, u"staffroom"_s)));
    EXPECT_EQ(column(lookup, u"select 书名 from 图书数据 order by rowid"_s),
              QStringList{u"红楼梦"_s});
    EXPECT_FALSE(lookup.execute(u"delete from 图书数据"_s));
    EXPECT_TRUE(lookup.lastError().contains(u"permission denied"_s))
        << lookup.lastError().toStdString();
    EXPECT_EQ(desk.queryInteger(u"select count(*) from 图书数据"_s), 1);
}

TEST_F(ServerLibrary, ALostConnectionWritesNothingHalfAndTheNextActionConnectsAgain)
{
    const QString name = library.section(u'/', 3).section(u'?', 0, 0);
    const auto cutOff = [&] {
        return server.run(u"postgres"_s,
                          u"select pg_terminate_backend(pid) from pg_stat_activity where "
                          "datname = '"_s
                              + name + u"' and application_name = 'songtao-library'"_s);
    };
    ASSERT_TRUE(desk.beginWriteTransaction());
    ASSERT_TRUE(desk.execute(u"insert into 借出数据 values('F1','R1')"_s));
    ASSERT_TRUE(desk.execute(u"insert into 借出数据 values('F2','R1')"_s));
    ASSERT_TRUE(cutOff());
    EXPECT_FALSE(desk.execute(u"insert into 借出数据 values('F3','R1')"_s));
    EXPECT_TRUE(desk.wasLost());
    EXPECT_FALSE(desk.commitTransaction());
    EXPECT_TRUE(desk.rollbackTransaction());
    // The next action connects again and finds nothing of the broken one.
    EXPECT_EQ(desk.queryInteger(u"select count(*) from 借出数据"_s), 0);
    EXPECT_FALSE(desk.wasLost());
    EXPECT_TRUE(desk.execute(u"insert into 借出数据 values('F4','R1')"_s));
    // Outside a transaction too.
    ASSERT_TRUE(cutOff());
    EXPECT_FALSE(desk.execute(u"insert into 借出数据 values('F5','R1')"_s));
    EXPECT_TRUE(desk.execute(u"insert into 借出数据 values('F6','R1')"_s));
    EXPECT_EQ(desk.queryInteger(u"select count(*) from 借出数据"_s), 2);
}

} // namespace
} // namespace songtao
