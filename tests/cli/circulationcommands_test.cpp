// rules, renew, reserve, reservations and cancel-reservation as a script
// runs them: the built program on a library in a fresh folder.
#include "support/libraryfixture.h"
#include "support/programrun.h"

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

using Outcome = test::ProgramOutcome;

// Runs the built program as a child process on the fixture's folder, so each command opens the
// library file itself and what one command stores the next one sees.
class CirculationCommands : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        SKIP_ON_SERVER(); // the commands here open the folder's file
        // A1 and A2 share a title, so they are two copies and a reservation made through either
        // covers both.
        addBook(u"A1"_s, u"哈利·波特"_s, {}, u"罗琳"_s);
        addBook(u"A2"_s, u"哈利·波特"_s, {}, u"罗琳"_s);
        addReader(u"初一(1)班"_s, u"张三"_s, u"R1"_s);
        addReader(u"初一(2)班"_s, u"李四"_s, u"R2"_s);
        session.close(); // the commands write; nothing here holds the file
    }
    // Each run gets --date, so due days and hold days come from the given day and not the real
    // clock.
    Outcome command(const QString &day, const QStringList &arguments) const
    {
        return test::runProgram(QStringLiteral(LIBRARY_PROGRAM),
                                QStringList{u"--data"_s, folder.path(), u"--date"_s, day}
                                    + arguments);
    }
};

TEST_F(CirculationCommands, RulesPrintAndSetEachRule)
{
    const QStringList defaults{u"规则\t值"_s,     u"借期天数\t5"_s, u"每人最多借书数\t0"_s,
                               u"超期停借\t否"_s, u"续借次数\t1"_s, u"预约保留天数\t3"_s};
    EXPECT_EQ(command(u"2016-03-21"_s, {u"rules"_s}).lines(), defaults);
    const Outcome set =
        command(u"2016-03-21"_s,
                {u"rules"_s, u"--period"_s, u"14"_s, u"--limit"_s, u"3"_s, u"--overdue-blocks"_s,
                 u"yes"_s, u"--renewals"_s, u"2"_s, u"--hold-days"_s, u"5"_s});
    EXPECT_EQ(set.status, 0) << set.err.toStdString();
    const QStringList changed{u"规则\t值"_s,     u"借期天数\t14"_s, u"每人最多借书数\t3"_s,
                              u"超期停借\t是"_s, u"续借次数\t2"_s,  u"预约保留天数\t5"_s};
    EXPECT_EQ(set.lines(), changed);
    EXPECT_EQ(command(u"2016-03-21"_s, {u"rules"_s}).lines(), changed);
    // A non-number, a zero hold or loan period and an unknown yes/no word each end with status 2
    // and a message on standard error; the check after the loop shows none of them changed a rule.
    for (const QStringList &wrong :
         {QStringList{u"--renewals"_s, u"x"_s}, QStringList{u"--hold-days"_s, u"0"_s},
          QStringList{u"--overdue-blocks"_s, u"maybe"_s}, QStringList{u"--period"_s, u"0"_s}}) {
        const Outcome outcome = command(u"2016-03-21"_s, QStringList{u"rules"_s} + wrong);
        EXPECT_EQ(outcome.status, 2) << wrong.join(u' ').toStdString();
        EXPECT_FALSE(outcome.err.isEmpty());
    }
    EXPECT_EQ(command(u"2016-03-21"_s, {u"rules"_s}).lines(), changed);
}

TEST_F(CirculationCommands, RenewReserveAndTheHoldAtTheReturn)
{
    ASSERT_EQ(command(u"2016-03-21"_s, {u"lend"_s, u"R1"_s, u"A1"_s}).status, 0);
    ASSERT_EQ(command(u"2016-03-21"_s, {u"lend"_s, u"R1"_s, u"A2"_s}).status, 0);
    // Renewed on day 25 with the 5-day period: the date column becomes 25 and the due day 25 + 5 =
    // 30, with 5 days left.
    const Outcome renewed = command(u"2016-03-25"_s, {u"renew"_s, u"R1"_s, u"A1"_s});
    EXPECT_EQ(renewed.status, 0) << renewed.err.toStdString();
    EXPECT_TRUE(renewed.lines().contains(u"A1\t哈利·波特\t2016-03-25\t2016-03-30\t5"_s))
        << renewed.out.toStdString();
    // The default allows one renewal per loan, so the second is refused with status 1.
    const Outcome again = command(u"2016-03-26"_s, {u"renew"_s, u"R1"_s, u"A1"_s});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, u"该图书已续借 1 次，按规定每次借阅最多续借 1 次，不能再续借！\n"_s);

    const Outcome reserved = command(u"2016-03-26"_s, {u"reserve"_s, u"R2"_s, u"A2"_s});
    EXPECT_EQ(reserved.status, 0) << reserved.err.toStdString();
    EXPECT_EQ(reserved.err, u"已预约《哈利·波特》，排在第 1 位\n"_s);
    // R2 already has the title reserved, so reserving through the other copy A1 is refused.
    EXPECT_EQ(command(u"2016-03-26"_s, {u"reserve"_s, u"R2"_s, u"A1"_s}).status, 1);
    const Outcome blocked = command(u"2016-03-26"_s, {u"renew"_s, u"R1"_s, u"A2"_s});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_EQ(blocked.err, u"该书已有其他读者预约，不能续借，请按期归还！\n"_s);

    const QString heading = u"借书证号\t班别\t姓名\t书名\t著译者\t预约日期\t状态"_s;
    EXPECT_EQ(command(u"2016-03-26"_s, {u"reservations"_s}).lines(),
              (QStringList{heading, u"R2\t初一(2)班\t李四\t哈利·波特\t罗琳\t2016-03-26\t等待"_s}));
    // Returning A2 on day 27 starts R2's hold of three days, listed as kept to 27 + 3 = 30; the
    // hold notice goes to standard error.
    const Outcome back = command(u"2016-03-27"_s, {u"return"_s, u"R1"_s, u"A2"_s});
    EXPECT_EQ(back.status, 0);
    EXPECT_EQ(back.err, u"预约：请留给 初一(2)班 李四（R2）\n"_s);
    EXPECT_EQ(
        command(u"2016-03-27"_s, {u"reservations"_s}).lines(),
        (QStringList{heading,
                     u"R2\t初一(2)班\t李四\t哈利·波特\t罗琳\t2016-03-26\t保留至 2016-03-30"_s}));
    const QStringList books =
        command(u"2016-03-27"_s, {u"books"_s, u"--number"_s, u"A2"_s}).lines();
    ASSERT_EQ(books.size(), 2);
    EXPECT_TRUE(books[1].endsWith(u"\t预约保留\tR2"_s)) << books[1].toStdString();
    const Outcome other = command(u"2016-03-27"_s, {u"lend"_s, u"R1"_s, u"A2"_s});
    EXPECT_EQ(other.status, 1);
    EXPECT_TRUE(other.err.contains(u"预约：请留给 初一(2)班 李四（R2）"_s))
        << other.err.toStdString();

    // Cancelling goes by title, so A1 names the reservation holding A2; once it is gone a second
    // cancel finds nothing and R1 can borrow A2 again.
    EXPECT_EQ(command(u"2016-03-27"_s, {u"cancel-reservation"_s, u"R2"_s, u"A1"_s}).status, 0);
    EXPECT_EQ(command(u"2016-03-27"_s, {u"reservations"_s}).lines(), QStringList{heading});
    EXPECT_EQ(command(u"2016-03-27"_s, {u"cancel-reservation"_s, u"R2"_s, u"A1"_s}).status, 1);
    EXPECT_EQ(command(u"2016-03-27"_s, {u"lend"_s, u"R1"_s, u"A2"_s}).status, 0);
}

} // namespace
