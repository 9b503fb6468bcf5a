// overdue and stats as a script reads them: the built program in a child
// process, its TSV checked against counts of the test's own.
#include "common/datetimetext.h"
#include "support/libraryfixture.h"
#include "support/programrun.h"
#include "support/transferfixture.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

using Outcome = test::ProgramOutcome;

// Today (--date) is 21 March 2016; loans and lendings of two classes.
class ReportingCommands : public test::LibraryFixture
{
protected:
    // Four readers in two classes, with loan strings in the reader rows. 张三 has two loans, A1 lent
    // 10 March and A2 lent 18 March; only A1 is late by 21 March. 李四 has two late loans. 王五 has
    // one. 赵六 has none, so he counts only as a reader and as idle. A2's title contains a tab, but
    // A2 never appears in the overdue list.
    void SetUp() override
    {
        LibraryFixture::SetUp();
        addReader(u"初一(3)班"_s, u"张三"_s, u"1"_s, u"A1|A2|"_s, u"2016年3月10日|2016年3月18日|"_s,
                  u"红楼梦|西\t游记|"_s);
        addReader(u"初一(3)班"_s, u"李四"_s, u"2"_s, u"A3|A4|"_s, u"2016年3月1日|2016年2月1日|"_s,
                  u"水浒传|三国演义|"_s);
        addReader(u"初二 (1)班"_s, u"王五"_s, u"3"_s, u"A5|"_s, u"2016年3月15日|"_s, u"孟子|"_s);
        // 赵六 has no loans and no lendings. He raises 初二 (1)班's reader count to 2 and shows up in
        // the idle list.
        addReader(u"初二 (1)班"_s, u"赵六"_s, u"4"_s);
        // Lending-report rows of book, title, "class name" reader and date. Three of them fall
        // outside 1–21 March: B3 to 王五 on 29 February, B1 to 王五 in September 2015, and B4 to 张三 on
        // 22 March, one day after today. The other five are counted. 离校生 and 无名氏 are not in the
        // readers table, and 无名氏 has no class.
        const QList<QStringList> lendings = {
            {u"B1"_s, u"红楼梦"_s, u"初一(3)班 张三"_s, u"2016年3月1日"_s},
            {u"B2"_s, u"红楼梦"_s, u"初一(3)班 李四"_s, u"2016年3月2日"_s},
            {u"B3"_s, u"西游记"_s, u"初一(3)班 张三"_s, u"2016年3月21日"_s},
            {u"B3"_s, u"西游记"_s, u"初二 (1)班 王五"_s, u"2016年2月29日"_s},
            {u"B1"_s, u"红楼梦"_s, u"初二 (1)班 王五"_s, u"2015年9月1日"_s},
            {u"B2"_s, u"红楼梦"_s, u"初三(2)班 离校生"_s, u"2016年3月3日"_s},
            {u"B4"_s, u"论语"_s, u"无名氏"_s, u"2016年3月4日"_s},
            {u"B4"_s, u"论语"_s, u"初一(3)班 张三"_s, u"2016年3月22日"_s},
        };
        for (const QStringList &row : lendings)
            ASSERT_TRUE(database.execute(u"insert into 借阅报表 values('2016',?,?,?,?,'')"_s, row));
    }

    // Every run gets the test's data folder and the fixed date 2016-03-21, so due dates and day
    // counts do not depend on the real clock.
    Outcome command(const QStringList &arguments) const
    {
        return test::runProgram(
            QStringLiteral(LIBRARY_PROGRAM),
            QStringList{u"--data"_s, folder.path(), u"--date"_s, u"2016-03-21"_s} + arguments);
    }
};

TEST_F(ReportingCommands, OverdueListsTheLateLoansInClassNameDateOrder)
{
    // The expected due dates are five days after lending. A1: 10 March, due 15 March, 6 days late
    // on the 21st. A4: 1 February, due 6 February; 23 February days plus 21 March days gives 44.
    // Inside a class, rows follow name and then loan date, so 李四's A4 (February) comes before A3
    // (March).
    const Outcome all = command({u"overdue"_s});
    EXPECT_EQ(all.status, 0) << all.err.toStdString();
    EXPECT_EQ(
        all.lines(),
        (QStringList{
            u"班别\t姓名\t借书证号\t图书编号\t书名\t借书日期\t应还书日期\t逾期天数\t续借次数"_s,
            u"初一(3)班\t张三\t1\tA1\t红楼梦\t2016-03-10\t2016-03-15\t6\t0"_s,
            u"初一(3)班\t李四\t2\tA4\t三国演义\t2016-02-01\t2016-02-06\t44\t0"_s,
            u"初一(3)班\t李四\t2\tA3\t水浒传\t2016-03-01\t2016-03-06\t15\t0"_s,
            u"初二 (1)班\t王五\t3\tA5\t孟子\t2016-03-15\t2016-03-20\t1\t0"_s,
        }));
    // With --class, only that class's late loans are printed: the header plus 王五's single row.
    const Outcome one = command({u"overdue"_s, u"--class"_s, u"初二 (1)班"_s});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.lines().size(), 2);
    EXPECT_TRUE(one.lines().value(1).startsWith(u"初二 (1)班\t王五"_s));

    // A class that does not exist exits with 1 and prints nothing on standard output. The extra
    // positional argument below is a usage error, exit 2.
    const Outcome unknown = command({u"overdue"_s, u"--class"_s, u"初九班"_s});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_TRUE(unknown.lines().isEmpty());
    EXPECT_EQ(command({u"overdue"_s, u"extra"_s}).status, 2);
}

TEST_F(ReportingCommands, StatsCountTheRangeWithBothEndsIncluded)
{
    const QStringList range = {u"--from"_s, u"2016-03-01"_s, u"--to"_s, u"2016-03-21"_s};
    // Only the five in-range lendings are counted. B2 has two (李四 and 离校生); B1, B3 and B4 have one
    // each. The expected list puts the most-lent book first and the tied books in number order.
    const Outcome books = command(QStringList{u"stats"_s, u"books"_s} + range);
    EXPECT_EQ(books.status, 0) << books.err.toStdString();
    EXPECT_EQ(books.lines(),
              (QStringList{u"图书编号\t书名\t借阅次数\t续借次数"_s, u"B2\t红楼梦\t2\t0"_s,
                           u"B1\t红楼梦\t1\t0"_s, u"B3\t西游记\t1\t0"_s, u"B4\t论语\t1\t0"_s}));
    // 初一(3)班 has three lendings by two borrowers out of two readers. 初二 (1)班 has two readers and
    // no lending in range. 初三(2)班 has a lending but no reader row. 无名氏, who has no class, is
    // counted under 未知班级.
    EXPECT_EQ(command(QStringList{u"stats"_s, u"classes"_s} + range).lines(),
              (QStringList{u"班别\t借阅次数\t借书人数\t读者人数\t续借次数"_s,
                           u"初一(3)班\t3\t2\t2\t0"_s, u"初二 (1)班\t0\t0\t2\t0"_s,
                           u"初三(2)班\t1\t1\t0\t0"_s, u"未知班级\t1\t1\t0\t0"_s}));
    EXPECT_EQ(
        command(QStringList{u"stats"_s, u"readers"_s} + range).lines(),
        (QStringList{u"班别\t姓名\t借阅次数"_s, u"初一(3)班\t张三\t2"_s, u"初一(3)班\t李四\t1"_s,
                     u"初三(2)班\t离校生\t1"_s, u"未知班级\t无名氏\t1"_s}));
    // Idle readers are readers with no lending in the range. 王五's two lendings fall before 1
    // March, so he is idle alongside 赵六.
    EXPECT_EQ(command(QStringList{u"stats"_s, u"idle"_s} + range).lines(),
              (QStringList{u"班别\t姓名\t借书证号"_s, u"初二 (1)班\t王五\t3"_s,
                           u"初二 (1)班\t赵六\t4"_s}));
    // Months are listed even when empty. February's only lending is 王五's on the 29th. March holds
    // six: the five in-range lendings plus B4 on the 22nd. The September 2015 lending is before
    // the range and does not appear.
    EXPECT_EQ(
        command({u"stats"_s, u"months"_s, u"--from"_s, u"2015-12-15"_s, u"--to"_s, u"2016-03-22"_s})
            .lines(),
        (QStringList{u"月份\t借阅次数\t续借次数"_s, u"2015-12\t0\t0"_s, u"2016-01\t0\t0"_s,
                     u"2016-02\t1\t0"_s, u"2016-03\t6\t0"_s}));
    // Without a range: this term, 1 March to today.
    EXPECT_EQ(command({u"stats"_s, u"books"_s}).lines(), books.lines());
}

// The pages' workbook exports, from the command line: the overdue list
// with its days as numbers and its dates as dates, every statistics table
// as its own sheet.
TEST_F(ReportingCommands, ExportsWriteTheListsAsWorkbooks)
{
    // An .xlsx here and an .xls below; both extensions are accepted as workbook targets.
    const QString overdue = folder.file(u"逾期.xlsx"_s);
    const Outcome one = command({u"export-overdue"_s, overdue, u"--class"_s, u"初二 (1)班"_s});
    ASSERT_EQ(one.status, 0) << one.err.toStdString();
    // On success, standard output is just the written file's path.
    EXPECT_EQ(one.lines(), QStringList{overdue});
    // In the workbook the date reads 2016年3月15日, not the ISO form the TSV uses. The day count of 1
    // matches the TSV row.
    EXPECT_EQ(test::readWorkbook(overdue, u"逾期图书"_s, u"班别"_s,
                                 {u"姓名"_s, u"借书日期"_s, u"逾期天数"_s}),
              (QList<QStringList>{{u"王五"_s, u"2016年3月15日"_s, u"1"_s}}));
    // Row 2 is the first data row. Its nine cells are text except the two dates and the last two
    // numbers: overdue days and renewals.
    EXPECT_EQ(test::readCellKinds(overdue, u"逾期图书"_s, 2),
              (QStringList{u"text"_s, u"text"_s, u"text"_s, u"text"_s, u"text"_s, u"date"_s,
                           u"date"_s, u"number"_s, u"number"_s}));
    // When the class is unknown, the command exits with 1 before any file is written, so x.xls
    // must not exist afterwards.
    EXPECT_EQ(
        command({u"export-overdue"_s, folder.file(u"x.xls"_s), u"--class"_s, u"初九班"_s}).status,
        1);
    EXPECT_FALSE(QFile::exists(folder.file(u"x.xls"_s)));

    const QString stats = folder.file(u"统计.xls"_s);
    const Outcome counted = command({u"export-stats"_s, stats, u"--from"_s, u"2016-03-01"_s});
    ASSERT_EQ(counted.status, 0) << counted.err.toStdString();
    // One run writes all six statistics tables, each as its own sheet, in this order.
    EXPECT_EQ(test::readSheetNames(stats),
              (QStringList{u"各班借阅"_s, u"每月借阅"_s, u"热门书名"_s, u"热门图书"_s,
                           u"阅读之星"_s, u"未借书读者"_s}));
    // Ranks are numbered one after another, not shared. B1, B3 and B4 each have one lending but
    // take ranks 2, 3 and 4.
    EXPECT_EQ(test::readWorkbook(stats, u"热门图书"_s, u"图书编号"_s,
                                 {u"名次"_s, u"图书编号"_s, u"借阅次数"_s}),
              (QList<QStringList>{{u"1"_s, u"B2"_s, u"2"_s},
                                  {u"2"_s, u"B1"_s, u"1"_s},
                                  {u"3"_s, u"B3"_s, u"1"_s},
                                  {u"4"_s, u"B4"_s, u"1"_s}}));
    EXPECT_EQ(test::readCellKinds(stats, u"热门图书"_s, 2),
              (QStringList{u"number"_s, u"text"_s, u"text"_s, u"number"_s, u"number"_s}));
    // A date without zero padding, 2016-3-1, is a usage error here just as it is for stats.
    EXPECT_EQ(command({u"export-stats"_s, stats, u"--to"_s, u"2016-3-1"_s}).status, 2);
}

TEST_F(ReportingCommands, StatsRefuseWrongUsage)
{
    // Usage errors, in order: no table named, an unknown table, an unpadded date, 30 February, and
    // a start after the end. Each must exit with 2 and print nothing on standard output.
    for (const QStringList &arguments :
         {QStringList{u"stats"_s},
          {u"stats"_s, u"pupils"_s},
          {u"stats"_s, u"books"_s, u"--from"_s, u"2016-3-1"_s},
          {u"stats"_s, u"books"_s, u"--from"_s, u"2016-02-30"_s},
          {u"stats"_s, u"books"_s, u"--from"_s, u"2016-03-02"_s, u"--to"_s, u"2016-03-01"_s}}) {
        const Outcome outcome = command(arguments);
        EXPECT_EQ(outcome.status, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(outcome.lines().isEmpty());
    }
}

} // namespace
