/*
 * Drives lending through the fixture's circulation object and checks what it writes to the reader,
 * report, lent and lending-readers tables, to the availability log and to the shown loan list.
 * Refusals are compared against a snapshot of all tables. Write faults are injected per table and
 * operation, showing that a lending changes every table or none and that the next lending still
 * commits.
 */
#include "circulationfixture.h"

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class LendingTest : public test::CirculationFixture
{ };

TEST_F(LendingTest, FirstLendingWritesAllThreeTablesAndShowsTheLoan)
{
    // With the clock on 5 May, the shown row gives a due date of 10 May and 5 days left, five days
    // after the lending date.
    clock.set(QDateTime(QDate(2016, 5, 5), QTime(9, 30)));
    EXPECT_EQ(circulation.lend(u"201409001"_s, u"A00001"_s), CirculationFocus::None);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(
        view.availability,
        (QStringList{u"查询图书是否可借。。。"_s, u"该图书可借！"_s, u"成功记录所借图书！"_s}));
    // Columns are joined with "|" here, and each stored loan string ends with its own "|". A
    // one-loan reader row therefore reads "A00001|" followed by the column bar, then the date and
    // the title in the same way.
    EXPECT_EQ(tableRows(kReaderTable).first(),
              u"初一(3)班|张 三|201409001|A00001||2016年5月5日||红楼梦|"_s);
    EXPECT_EQ(tableRows(kReportTable),
              QStringList{u"2016|A00001|红楼梦|初一(3)班 张 三|2016年5月5日|"_s});
    EXPECT_EQ(tableRows(kLentTable), QStringList{u"A00001|201409001"_s});
    EXPECT_EQ(tableRows(kLendingReadersTable),
              QStringList{u"A00001|2016年5月5日|初一(3)班 张 三|201409001"_s});
    EXPECT_EQ(view.readerText, u"班别：初一(3)班  姓名：张 三  已借图书：1 本"_s);
    ASSERT_EQ(view.rows.size(), 1);
    EXPECT_EQ(view.rows[0],
              (LoanRow{u"A00001"_s, u"红楼梦"_s, u"2016年5月5日"_s, u"2016年5月10日"_s, u"5"_s}));
    EXPECT_FALSE(database.inTransaction());
}

TEST_F(LendingTest, ReturnedBookReusesItsRowAndSecondLoanAppends)
{
    // Card '0' marks A00002 as a returned book already in the lent table. Lending it updates that
    // row, so the row stays ahead of the one appended for A00001.
    ASSERT_TRUE(database.execute(u"insert into 借出数据 values('A00002','0')"_s));
    circulation.lend(u"201409001"_s, u"A00001"_s);
    clock.advanceSeconds(86400);
    circulation.lend(u"201409001"_s, u"A00002"_s);
    EXPECT_EQ(tableRows(kLentTable), (QStringList{u"A00002|201409001"_s, u"A00001|201409001"_s}));
    // The fixture clock starts on 21 March. One day on, the second loan is added to each of the
    // three loan strings in the same position.
    EXPECT_EQ(
        tableRows(kReaderTable).first(),
        u"初一(3)班|张 三|201409001|A00001|A00002||2016年3月21日|2016年3月22日||红楼梦|西游记|"_s);
    ASSERT_EQ(view.rows.size(), 2);
    EXPECT_EQ(view.rows.last().bookNumber, u"A00002"_s);
    EXPECT_EQ(view.readerText, u"班别：初一(3)班  姓名：张 三  已借图书：2 本"_s);
}

TEST_F(LendingTest, RefusalsWriteNothing)
{
    circulation.lend(u"201409002"_s, u"A00001"_s);
    const QStringList before = allTables();

    // Each case gives the expected dialog notices, the last availability line and the input box
    // that lend() returns focus to. An empty book number is reported before the card is checked.
    // Book numbers match case-sensitively. "|" and "," are refused because they separate loan
    // items.
    const struct
    {
        QString card, book;
        QStringList notices;
        QString lastAvailability;
        CirculationFocus focus;
    } cases[] = {
        {u""_s, u""_s, {u"请输入图书编号"_s}, {}, CirculationFocus::BookNumberBox},
        {u"999"_s, u"A00002"_s, {u"无该借书证号"_s}, {}, CirculationFocus::CardNumberBox},
        {u""_s, u"A00002"_s, {u"无该借书证号"_s}, {}, CirculationFocus::CardNumberBox},
        {u"0"_s, u"A00002"_s, {u"借书证号不能为“0”！"_s}, {}, CirculationFocus::CardNumberBox},
        {u"201409001"_s, u"0"_s, {u"图书编号不能为“0”！"_s}, {}, CirculationFocus::BookNumberBox},
        {u"201409001"_s, u"a00002"_s, {}, u"无该图书编号！"_s, CirculationFocus::None},
        {u"201409001"_s, u"A00009"_s, {}, u"无该图书编号！"_s, CirculationFocus::None},
        {u"201409001"_s, u"A00001"_s, {}, u"该图书已借出！"_s, CirculationFocus::None},
        {u"201409002"_s, u"A00001"_s, {}, u"该图书已借出！"_s, CirculationFocus::None},
        {u"201409001"_s,
         u"A|1"_s,
         {u"图书编号中含有“|”或“,”，不能借出！"_s},
         {},
         CirculationFocus::BookNumberBox},
        {u"201409001"_s,
         u"A,1"_s,
         {u"图书编号中含有“|”或“,”，不能借出！"_s},
         {},
         CirculationFocus::BookNumberBox},
        // Keys that look like another or cannot be stored.
        {u"201409001 "_s,
         u"A00002"_s,
         {u"借书证号的首尾不能有空格"_s},
         {},
         CirculationFocus::CardNumberBox},
        {u"201409001"_s,
         u"\u3000A00002"_s,
         {u"图书编号的首尾不能有空格"_s},
         {},
         CirculationFocus::BookNumberBox},
        {u"201409001"_s,
         u"A00002"_s + QChar(char16_t(0xDC00)),
         {u"图书编号中含有无效的字符"_s},
         {},
         CirculationFocus::BookNumberBox},
    };
    // Dialogs and the log are cleared for each case so that only its own output is compared.
    // value() on an empty log yields an empty string, which matches the cases that log nothing.
    for (const auto &c : cases) {
        dialogs.clear();
        view.availability.clear();
        EXPECT_EQ(circulation.lend(c.card, c.book), c.focus) << c.book.toStdString();
        EXPECT_EQ(dialogs.noticeTexts(), c.notices) << c.book.toStdString();
        EXPECT_EQ(view.availability.value(view.availability.size() - 1), c.lastAvailability)
            << c.book.toStdString();
    }
    // Each refusal starts a log of its own: the borrower line of the
    // "already out" cases is gone after the last one.
    EXPECT_EQ(view.borrower, QString());
    EXPECT_EQ(allTables(), before);
}

TEST_F(LendingTest, TitleWithBarIsStoredWithAFullWidthBarInTheLoanString)
{
    // The title of A00003 holds an ASCII "|". The loan string stores it as a full-width bar so it
    // cannot split the items, while the report table keeps the title unchanged in its own column.
    circulation.lend(u"201409001"_s, u"A00003"_s);
    EXPECT_EQ(tableRows(kReaderTable).first(),
              u"初一(3)班|张 三|201409001|A00003||2016年3月21日||甲｜乙|"_s);
    EXPECT_EQ(tableRows(kReportTable).first(),
              u"2016|A00003|甲|乙|初一(3)班 张 三|2016年3月21日|"_s);
    ASSERT_EQ(view.rows.size(), 1);
    EXPECT_EQ(view.rows[0].title, u"甲｜乙"_s);
}

// Each write of a lending made to fail in turn by a trigger: nothing of the
// lending lasts, and the next lending commits normally.
TEST_F(LendingTest, AFailedWriteLeavesAllFourTablesAsTheyWere)
{
    circulation.lend(u"201409002"_s, u"A00002"_s);
    // Each triple names the statement, the table a trigger makes fail and the notice expected. The
    // lending-readers insert reports the same notice as the report insert.
    expectEachFaultChangesNothing(
        {{u"UPDATE"_s, u"读者数据"_s, u"更新读者数据失败"_s},
         {u"INSERT"_s, u"借阅报表"_s, u"记录借阅报表失败"_s},
         {u"INSERT"_s, u"借阅读者"_s, u"记录借阅报表失败"_s},
         {u"INSERT"_s, u"借出数据"_s, u"写入<是否借出>失败，请重新尝试借书操作！"_s}},
        [this] { circulation.lend(u"201409001"_s, u"A00001"_s); });
    // The update path of an earlier-returned book fails the same way.
    ASSERT_TRUE(database.execute(u"update 借出数据 set 借书证号='0'"_s));
    const QStringList before = allTables();
    // With every card set to '0', lending A00002 again has to update its lent row, and this
    // trigger makes that update fail.
    failWrites(u"UPDATE"_s, u"借出数据"_s);
    dialogs.clear();
    circulation.lend(u"201409001"_s, u"A00002"_s);
    EXPECT_EQ(dialogs.shown().value(0).title, u"信息："_s);
    healWrites(u"借出数据"_s);
    EXPECT_EQ(allTables(), before);

    dialogs.clear();
    circulation.lend(u"201409001"_s, u"A00001"_s);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    reopen(); // only committed work survives a close
    // A00002 still holds card '0' after the failed update. The report table holds only the lending
    // to 201409002 and this one.
    EXPECT_EQ(tableRows(kLentTable), (QStringList{u"A00002|0"_s, u"A00001|201409001"_s}));
    EXPECT_EQ(tableRows(kReportTable).size(), 2);
}

// The first lending makes the table of the lendings' cards; when that
// lending fails, the file is left without it, as it was.
TEST_F(LendingTest, AFailedFirstLendingLeavesNoNewTable)
{
    SKIP_ON_SERVER();
    failWrites(u"INSERT"_s, u"借出数据"_s);
    circulation.lend(u"201409001"_s, u"A00001"_s);
    EXPECT_EQ(circulation.lastOutcome(), CirculationOutcome::Failed);
    // The table is created together with the lending, so the failed insert leaves it uncreated as
    // well.
    EXPECT_FALSE(database.tableExists(kLendingReadersTable));
    EXPECT_TRUE(tableRows(kReportTable).isEmpty());
}

} // namespace
