// Moving a library from its file onto a PostgreSQL server and back, through
// the real program: bytes carried unchanged, what cannot be carried refused
// before anything is written, and a target that holds rows left alone.
#include "common/gbk.h"
#include "session/session.h"
#include "store/database.h"
#include "store/librarycopy.h"
#include "store/owntables.h"
#include "store/recordset.h"
#include "store/settingstable.h"
#include "support/programrun.h"
#include "support/tempfolder.h"
#include "support/testserver.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// Every run gets the fixed date 2016-03-21 in front of its arguments. The caller chooses whether
// the library is given by --data or by --database.
test::ProgramOutcome library(const QStringList &arguments)
{
    return test::runProgram(QStringLiteral(LIBRARY_PROGRAM),
                            QStringList{u"--date"_s, u"2016-03-21"_s} + arguments);
}

// A file library in `folder` with these statements run on it, after the
// newer tables named are made as the program makes them.
void makeFileLibrary(const QString &folder, const QStringList &statements,
                     const QStringList &newerTables = {})
{
    // Opening the session creates the library in the folder, and an empty result means it opened.
    // The newer tables are made before the statements run, so an insert into one of them finds it.
    Session session(folder);
    ASSERT_TRUE(session.openLibrary().isEmpty());
    for (const QString &table : newerTables)
        ASSERT_TRUE(ensureOwnTable(session.database(), table));
    for (const QString &statement : statements)
        ASSERT_TRUE(session.database().execute(statement)) << statement.toStdString();
}

// Every row of every table of the library, each value's bytes, "NULL" for
// none: two libraries with the same dump hold the same rows in the same order.
QList<QByteArray> dump(Database &database)
{
    // The table names are written as GBK bytes and every value as quoted hex. A NUL byte, an
    // invalid byte, an empty text ('') and a NULL therefore all stay distinct.
    QList<QByteArray> lines;
    const std::optional<QList<OwnTable>> tables = ownTablesIn(database);
    // If the tables cannot be listed, the dump is the single line "unreadable".
    if (!tables)
        return {"unreadable"};
    for (const OwnTable &table : *tables) {
        lines << toGbk(table.name);
        // Returning true keeps the row walk going to the last row.
        forEachStoredRow(database, table, [&](qint64, const StoredRow &values) {
            QByteArray line;
            for (const std::optional<QByteArrayView> &value : values)
                line +=
                    (value ? "'" + value->toByteArray().toHex() + "'" : QByteArray("NULL")) + ' ';
            lines << line;
            return true;
        });
    }
    return lines;
}

// A file that cannot be opened read-only dumps as the single line "unopened".
QList<QByteArray> dumpFile(const QString &path)
{
    Database file;
    if (!file.openReadOnly(path))
        return {"unopened"};
    return dump(file);
}

// Returns the stored CREATE statements in rowid order, one per line. The result is empty when the
// file does not open or the query fails.
QString schemaOf(const QString &path)
{
    Database file;
    RecordSet rows(file);
    QString schema;
    if (file.openReadOnly(path) && rows.query(u"select sql from sqlite_master order by rowid"_s)) {
        while (rows.step())
            schema += rows.readColumn(0) + u'\n';
    }
    return schema;
}

// Tests share one server instance, and each test gets a newly created database on it with that
// database's address. folder holds the file library that is migrated.
class Migrate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The whole test stops here, printing the server's failure, when the server did not start.
        ASSERT_TRUE(server.running()) << server.failure().toStdString();
        databaseName = server.createDatabase();
        address = server.address(databaseName);
    }

    // Counts rows over a separate connection after the program has exited. It returns -1 when the
    // connection or the count fails.
    qint64 serverRows(const QString &table)
    {
        Database desk;
        if (!desk.openServer(address))
            return -1;
        return desk.queryInteger(u"select count(*) from "_s + table).value_or(-1);
    }

    test::TempFolder folder;
    test::TestServer &server = test::TestServer::instance();
    QString databaseName;
    QString address;
};

// 䶮 (a four-byte character of GB18030), 𠀀 (beyond the basic plane), 镕,
// the byte pair A8BC on which Qt's and PostgreSQL's tables disagree, a
// backslash as a trail byte, an empty text and a NULL.
const QStringList kRareRows = {
    u"insert into 读者数据 values ('初一(1)班', '王䶮', 'R1', 'B1|', '2016-03-01|', '红楼梦|')"_s,
    u"insert into 读者数据 values ('初一(1)班', '李𠀀镕', 'R2', '0', '0', '0')"_s,
    u"insert into 读者数据 (班别, 姓名, 借书证号) values (cast(x'A8BC' as text), '', 'R3')"_s,
    u"insert into 图书数据 (图书编号, 书名, 著译者) values ('B1', '红楼梦', cast(x'955C' as text))"_s,
    u"insert into 图书数据 (图书编号, 书名) values ('B2', '䶮𠀀镕')"_s,
    u"insert into 借出数据 values ('B1', 'R1')"_s,
    u"insert into 借出数据 values ('B2', '0')"_s,
    u"insert into 借阅报表 values ('2016', 'B1', '红楼梦', '王䶮', '2016-03-01', '')"_s,
};

TEST_F(Migrate, RareCharactersGoToTheServerAndBackByteForByte)
{
    // The settings table is made with newerTables before this insert, so the copy must carry a
    // fifth table.
    QStringList statements = kRareRows;
    statements << u"insert into 系统设置 values ('保留备份', '7')"_s;
    makeFileLibrary(folder.path(), statements, {kSettingsTable});
    const QString original = folder.file(u"数据库.sdb"_s);

    // For each table the migration prints its name, a tab and the number of rows carried, for
    // example 读者数据 with 3.
    const test::ProgramOutcome there =
        library({u"--data"_s, folder.path(), u"migrate"_s, u"--to"_s, address});
    ASSERT_EQ(there.status, 0) << there.err.toStdString();
    EXPECT_TRUE(there.out.contains(u"读者数据\t3\n"_s)) << there.out.toStdString();
    EXPECT_TRUE(there.out.contains(u"系统设置\t1\n"_s)) << there.out.toStdString();

    // The server holds the characters themselves, not the bytes as Latin-1.
    Database desk;
    ASSERT_TRUE(desk.openServer(address));
    RecordSet names(desk);
    ASSERT_TRUE(names.query(u"select 姓名 from 读者数据 order by rowid"_s));
    ASSERT_TRUE(names.step());
    EXPECT_EQ(names.readColumn(0), u"王䶮"_s);
    ASSERT_TRUE(names.step());
    EXPECT_EQ(names.readColumn(0), u"李𠀀镕"_s);
    // The comparison on the server matches the four-byte name, so the characters are stored as
    // text there and not as raw bytes.
    EXPECT_EQ(desk.queryInteger(u"select count(*) from 读者数据 where 姓名 = '李𠀀镕'"_s), 1);
    names.close();
    desk.close();

    // The copy is named like the library file inside a new back folder, so a later --data back run
    // opens it as a library.
    const QString copy = folder.file(u"back/数据库.sdb"_s);
    ASSERT_TRUE(QDir().mkpath(folder.file(u"back"_s)));
    const test::ProgramOutcome back =
        library({u"--database"_s, address, u"migrate"_s, u"--to"_s, copy});
    ASSERT_EQ(back.status, 0) << back.err.toStdString();
    // Equal dumps mean every value came back with the same bytes in the same row order, including
    // the A8BC pair, the 955C pair, the empty text and the NULL.
    EXPECT_EQ(dumpFile(copy), dumpFile(original));
    // The four tables exactly as the file's own set-up makes them; the
    // settings table as the program makes it when first written.
    EXPECT_EQ(schemaOf(copy), schemaOf(original));
    const test::ProgramOutcome checked = library({u"--data"_s, folder.file(u"back"_s), u"check"_s});
    EXPECT_EQ(checked.status, 0) << checked.out.toStdString();

    // Never over an existing file.
    const QByteArray before = test::readFileBytes(copy);
    // A second migration onto the now existing file is a usage error (2), and the file's bytes are
    // compared to show it was not touched.
    const test::ProgramOutcome again =
        library({u"--database"_s, address, u"migrate"_s, u"--to"_s, copy});
    EXPECT_EQ(again.status, 2) << again.err.toStdString();
    EXPECT_EQ(test::readFileBytes(copy), before);
}

TEST_F(Migrate, WhatTheServerCannotTakeIsListedAndNothingIsWritten)
{
    // Row 1's title holds a zero byte, row 3's title has a bad second byte and the reader's name
    // is a single bad byte. Row 2 of the books is ordinary text.
    makeFileLibrary(
        folder.path(),
        {u"insert into 图书数据 (图书编号, 书名) values ('B1', cast(x'41004243' as text))"_s,
         u"insert into 图书数据 (图书编号, 书名) values ('B2', '好书')"_s,
         u"insert into 图书数据 (图书编号, 书名) values ('B3', cast(x'41FF' as text))"_s,
         u"insert into 读者数据 (姓名, 借书证号) values (cast(x'B0' as text), 'R1')"_s});
    const test::ProgramOutcome refused =
        library({u"--data"_s, folder.path(), u"migrate"_s, u"--to"_s, address});
    // Every problem is listed by table, row, column and the 1-based byte position with its value,
    // then the run ends with status 1.
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(u"图书数据 第 1 行 书名：含有空字符"_s))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(u"图书数据 第 3 行 书名：第 2 字节（0xff）"_s))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(u"读者数据 第 1 行 姓名：第 1 字节（0xb0）"_s))
        << refused.err.toStdString();
    // The sound book in row 2 is not mentioned.
    EXPECT_FALSE(refused.err.contains(u"第 2 行"_s));
    // Refused before the set-up: the database is as empty as it was.
    Database desk;
    ASSERT_TRUE(desk.openServer(address));
    EXPECT_EQ(desk.tableNames(), QStringList());
}

TEST_F(Migrate, DuplicateOpenLoansAreRefusedOrMergedIntoTheEarliest)
{
    // R1 and R2 both hold B1 as an open loan, in loan rows 1 and 3. B3 has open rows only for R3,
    // beside rows whose card is 0.
    makeFileLibrary(
        folder.path(),
        {u"insert into 读者数据 values ('初一', '甲', 'R1', 'B1|B2|', '2016-03-01|2016-03-02|', '一|二|')"_s,
         u"insert into 读者数据 values ('初一', '乙', 'R2', 'B1|', '2016-03-05|', '一|')"_s,
         u"insert into 读者数据 values ('初一', '丙', 'R3', 'B3|', '2016-03-06|', '三|')"_s,
         u"insert into 借出数据 values ('B1', 'R1')"_s,
         u"insert into 借出数据 values ('B2', 'R1')"_s,
         u"insert into 借出数据 values ('B1', 'R2')"_s,
         u"insert into 借出数据 values ('B3', '0')"_s,
         u"insert into 借出数据 values ('B3', 'R3')"_s,
         u"insert into 借出数据 values ('B3', '0')"_s});

    const test::ProgramOutcome refused =
        library({u"--data"_s, folder.path(), u"migrate"_s, u"--to"_s, address});
    // The later loan is named together with the earlier row it clashes with.
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(
        u"借出数据 第 3 行：图书 B1 又借给 R2，而 借出数据 第 1 行 已借给 R1"_s))
        << refused.err.toStdString();
    // A returned row beside an open one is no duplicate.
    EXPECT_FALSE(refused.err.contains(u"B3"_s)) << refused.err.toStdString();

    // With --merge-duplicate-loans the earliest loan (R1's) is kept. B1 is removed from R2's
    // reader strings, and the report says so.
    const test::ProgramOutcome merged = library({u"--data"_s, folder.path(), u"migrate"_s,
                                                 u"--to"_s, address, u"--merge-duplicate-loans"_s});
    ASSERT_EQ(merged.status, 0) << merged.err.toStdString();
    EXPECT_TRUE(merged.err.contains(u"读者 R2 的借书记录中去掉了图书 B1"_s))
        << merged.err.toStdString();
    // Six loan rows minus the dropped duplicate leaves five.
    EXPECT_TRUE(merged.out.contains(u"借出数据\t5\n"_s)) << merged.out.toStdString();
    Database desk;
    ASSERT_TRUE(desk.openServer(address));
    EXPECT_EQ(desk.queryInteger(u"select count(*) from 借出数据 where 图书编号 = 'B1'"_s), 1);
    EXPECT_EQ(desk.queryInteger(u"select count(*) from 借出数据 where 借书证号 = 'R1'"_s), 2);
    RecordSet second(desk);
    ASSERT_TRUE(second.query(
        u"select 图书编号串, 日期编号串, 书名串 from 读者数据 where 借书证号 = 'R2'"_s));
    ASSERT_TRUE(second.step());
    // R2 held only B1, so each of its three strings becomes "0" rather than empty.
    EXPECT_EQ(second.readColumn(0), u"0"_s);
    EXPECT_EQ(second.readColumn(1), u"0"_s);
    EXPECT_EQ(second.readColumn(2), u"0"_s);
    // R1's string still lists both of its books.
    EXPECT_EQ(desk.queryInteger(u"select count(*) from 读者数据 where 图书编号串 = 'B1|B2|'"_s), 1);
}

TEST_F(Migrate, AServerLibraryHoldingRowsIsLeftAsItWas)
{
    makeFileLibrary(folder.path(),
                    {u"insert into 图书数据 (图书编号, 书名) values ('B1', '一')"_s});
    // The first migration fills the empty database. The second finds rows there and refuses
    // (status 1), naming the table and its row count without adding to it.
    ASSERT_EQ(library({u"--data"_s, folder.path(), u"migrate"_s, u"--to"_s, address}).status, 0);
    const test::ProgramOutcome twice =
        library({u"--data"_s, folder.path(), u"migrate"_s, u"--to"_s, address});
    EXPECT_EQ(twice.status, 1);
    EXPECT_TRUE(twice.err.contains(u"图书数据 1 行"_s)) << twice.err.toStdString();
    EXPECT_EQ(serverRows(u"图书数据"_s), 1);
}

TEST_F(Migrate, AFailureHalfWayLeavesTheServerEmpty)
{
    QStringList statements;
    // The 300 book rows go in before the one report row the trigger refuses, so the failure comes
    // after real writes.
    for (int i = 0; i < 300; ++i)
        statements << u"insert into 图书数据 (图书编号, 书名) values ('B%1', '书')"_s.arg(i);
    statements << u"insert into 借阅报表 (年份, 书名) values ('2016', '坏')"_s;
    makeFileLibrary(folder.path(), statements);
    // server-init makes the tables ahead of time so the trigger can be attached. The migration
    // still goes ahead because those tables hold no rows.
    ASSERT_EQ(library({u"--database"_s, address, u"server-init"_s}).status, 0);
    // The server refuses the report's one row, after the books went in.
    ASSERT_TRUE(
        server.run(databaseName, uR"(create function refuse() returns trigger language plpgsql
        as $$ begin raise exception 'refused'; end $$;
        create trigger refuse before insert on 借阅报表 for each row execute function refuse())"_s));
    const test::ProgramOutcome failed =
        library({u"--data"_s, folder.path(), u"migrate"_s, u"--to"_s, address});
    // Status 3 with the note that nothing was written. The 300 books are gone as well, so the
    // write was undone as a whole.
    EXPECT_EQ(failed.status, 3);
    EXPECT_TRUE(failed.err.contains(u"未写入任何数据"_s)) << failed.err.toStdString();
    EXPECT_EQ(serverRows(u"图书数据"_s), 0);
}

TEST_F(Migrate, CheckOnTheServerComparesLoanStringsWithTheLoans)
{
    makeFileLibrary(
        folder.path(),
        {u"insert into 读者数据 values ('初一', '甲', 'R1', 'B1|', '2016-03-01|', '一|')"_s,
         u"insert into 借出数据 values ('B1', 'R1')"_s});
    ASSERT_EQ(library({u"--data"_s, folder.path(), u"migrate"_s, u"--to"_s, address}).status, 0);
    // A sound server library prints exactly "ok" on standard output, while the check's heading
    // goes to the error stream.
    const test::ProgramOutcome sound = library({u"--database"_s, address, u"check"_s});
    EXPECT_EQ(sound.status, 0) << sound.out.toStdString();
    EXPECT_EQ(sound.out, u"ok\n"_s);
    EXPECT_TRUE(sound.err.contains(u"完整性检查"_s)) << sound.err.toStdString();

    Database desk;
    ASSERT_TRUE(desk.openServer(address));
    // Changing R1's string to B2 breaks the match both ways: the loan of B1 is missing from the
    // reader, and B2 is not lent to R1.
    ASSERT_TRUE(desk.execute(u"update 读者数据 set 图书编号串 = 'B2|'"_s));
    const test::ProgramOutcome broken = library({u"--database"_s, address, u"check"_s});
    EXPECT_EQ(broken.status, 3);
    EXPECT_EQ(broken.lines(),
              (QStringList{u"借出数据中图书 B1 借给 R1，但该读者的借书记录中没有此书"_s,
                           u"读者 R1 的借书记录中有图书 B2，但借出数据中此书未借给该读者"_s}));

    // A missing table also ends the check with 3. The test accepts the table's name on either
    // stream.
    ASSERT_TRUE(server.run(databaseName, u"drop table 借阅报表"_s));
    const test::ProgramOutcome missing = library({u"--database"_s, address, u"check"_s});
    EXPECT_EQ(missing.status, 3);
    EXPECT_TRUE(missing.err.contains(u"借阅报表"_s) || missing.out.contains(u"借阅报表"_s));
}

// The desk's folder (the window's, under XDG_DATA_HOME) holds the server
// library's backups, made when it is not there yet.
TEST_F(Migrate, ServerBackupsGoToTheDesksFolderAndRestoreFromThem)
{
    makeFileLibrary(folder.path(),
                    {u"insert into 图书数据 (图书编号, 书名) values ('B1', '一')"_s});
    ASSERT_EQ(library({u"--data"_s, folder.path(), u"migrate"_s, u"--to"_s, address}).status, 0);
    // The old value is kept so it can be put back, or unset if it was never set. All four runs
    // happen before any assertion so that an ASSERT returning early cannot leave the environment
    // changed.
    const QByteArray home = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", folder.file(u"desk"_s).toLocal8Bit());
    // The backup prints its path, which restore takes as its argument below.
    const test::ProgramOutcome made = library({u"--database"_s, address, u"backup"_s});
    const test::ProgramOutcome changed =
        library({u"--database"_s, address, u"add-book"_s, u"--number"_s, u"B2"_s});
    const test::ProgramOutcome restored =
        library({u"--database"_s, address, u"restore"_s, made.out.trimmed()});
    const test::ProgramOutcome listed = library({u"--database"_s, address, u"backups"_s});
    if (home.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", home);

    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    EXPECT_TRUE(made.out.startsWith(folder.file(u"desk/"_s))) << made.out.toStdString();
    EXPECT_EQ(changed.status, 0) << changed.err.toStdString();
    EXPECT_EQ(restored.status, 0) << restored.err.toStdString();
    // Restoring from the backup removes B2, leaving the one book that existed when the backup was
    // made.
    EXPECT_TRUE(restored.err.contains(u"导入或添加的图书 1 本"_s)) << restored.err.toStdString();
    EXPECT_EQ(serverRows(u"图书数据"_s), 1);
    // The backup restored from, and the one made before the restore.
    EXPECT_EQ(listed.lines().size(), 3) << listed.out.toStdString();
}

TEST_F(Migrate, ArgumentsThatLeadNowhere)
{
    // Usage errors (2): no --to, a file going to a file, and a server going onto itself. A library
    // folder that does not exist and a server that cannot be reached give 3.
    makeFileLibrary(folder.path(), {});
    struct Case
    {
        QStringList arguments;
        int status;
    };
    const QList<Case> cases = {
        {{u"--data"_s, folder.path(), u"migrate"_s}, 2},
        {{u"--data"_s, folder.path(), u"migrate"_s, u"--to"_s, folder.file(u"x.sdb"_s)}, 2},
        {{u"--database"_s, address, u"migrate"_s, u"--to"_s, address}, 2},
        {{u"--data"_s, folder.file(u"none"_s), u"migrate"_s, u"--to"_s, address}, 3},
        {{u"--data"_s, folder.path(), u"migrate"_s, u"--to"_s,
          u"postgresql://desk@/library?host=/nonexistent&port=1"_s},
         3},
    };
    for (const Case &run : cases) {
        const test::ProgramOutcome outcome = library(run.arguments);
        EXPECT_EQ(outcome.status, run.status)
            << run.arguments.join(u' ').toStdString() << outcome.err.toStdString();
    }
    // The failed run on the missing folder did not create it.
    EXPECT_FALSE(QFileInfo::exists(folder.file(u"none"_s)));
}

} // namespace
