// The command line on a library kept on a PostgreSQL server: made with
// server-init, used with --database, and a server that cannot be reached.
#include "store/database.h"
#include "support/programrun.h"
#include "support/testserver.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// The same program, pointed at a server address with --database instead of a data folder, with the
// date fixed.
test::ProgramOutcome library(const QString &address, const QStringList &arguments)
{
    return test::runProgram(QStringLiteral(LIBRARY_PROGRAM),
                            QStringList{u"--database"_s, address, u"--date"_s, u"2016-03-21"_s}
                                + arguments);
}

TEST(ServerCommands, ServerInitMakesTheLibraryOnceAndTheCounterWorksOnIt)
{
    // A single shared server serves these tests; if it could not start, failure() carries the
    // reason.
    test::TestServer &server = test::TestServer::instance();
    ASSERT_TRUE(server.running()) << server.failure().toStdString();
    // A fresh database, so the first command meets a server with no library tables yet.
    const QString address = server.address(server.createDatabase());

    // Before the set-up, a command says what is missing.
    const test::ProgramOutcome early = library(address, {u"loans"_s, u"R1"_s});
    // Exit 3 is the code a missing library gets, and the message must point the user to
    // server-init.
    EXPECT_EQ(early.status, 3);
    EXPECT_TRUE(early.err.contains(u"server-init"_s)) << early.err.toStdString();

    const test::ProgramOutcome made = library(address, {u"server-init"_s});
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    EXPECT_TRUE(made.out.startsWith(u"已建立 13 个数据表"_s)) << made.out.toStdString();
    // A second server-init finds the 13 tables already there, reports no changes and still exits
    // 0.
    const test::ProgramOutcome again = library(address, {u"server-init"_s});
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(again.out.contains(u"没有更改"_s)) << again.out.toStdString();

    // A second connection in this process writes rows straight into the tables, alongside the
    // child program.
    Database desk;
    ASSERT_TRUE(desk.openServer(address));
    ASSERT_TRUE(desk.execute(u"insert into 图书数据 (图书编号, 书名) values('A1', '红楼梦')"_s));
    ASSERT_TRUE(
        desk.execute(u"insert into 读者数据 values('初一(1)班','张三','R1','0','0','0')"_s));
    const test::ProgramOutcome lent = library(address, {u"lend"_s, u"R1"_s, u"A1"_s});
    EXPECT_EQ(lent.status, 0) << lent.err.toStdString();
    EXPECT_TRUE(lent.out.contains(u"红楼梦"_s));
    // Lending the same book again is refused by a rule (exit 1), and 借出数据 still holds exactly one
    // row for R1.
    const test::ProgramOutcome twice = library(address, {u"lend"_s, u"R1"_s, u"A1"_s});
    EXPECT_EQ(twice.status, 1);
    EXPECT_EQ(desk.queryInteger(u"select count(*) from 借出数据 where 借书证号 = 'R1'"_s), 1);
}

TEST(ServerCommands, AnAddressThatLeadsNowhereEndsWithItsCause)
{
    QElapsedTimer took;
    took.start();
    // A socket folder that does not exist and port 1. The connection must fail with exit 3 and the
    // message's prefix, and it must take less than 15 seconds.
    const test::ProgramOutcome outcome =
        library(u"postgresql://desk@/library?host=/nonexistent&port=1"_s, {u"loans"_s, u"R1"_s});
    EXPECT_EQ(outcome.status, 3);
    EXPECT_TRUE(outcome.err.startsWith(u"无法连接图书馆服务器："_s)) << outcome.err.toStdString();
    EXPECT_LT(took.elapsed(), 15000);

    // --data and --database together are a usage error (exit 2), and so is server-init with no
    // server address.
    const test::ProgramOutcome both = test::runProgram(
        QStringLiteral(LIBRARY_PROGRAM),
        {u"--data"_s, u"/tmp"_s, u"--database"_s, u"postgresql:///x"_s, u"loans"_s, u"R1"_s});
    EXPECT_EQ(both.status, 2);
    const test::ProgramOutcome serverless =
        test::runProgram(QStringLiteral(LIBRARY_PROGRAM), {u"server-init"_s});
    EXPECT_EQ(serverless.status, 2);
}

} // namespace
