/*
 * Tests LendingPage through PageFixture, which supplies the database, the scripted dialogs and the
 * clock. SetUp adds one reader and two books, checks that the card and book boxes start empty, and
 * then types the reader's card 201409001 and the book A00001. Each test starts from those two
 * boxes. It clicks the lend, return, reserve and query buttons, then checks the status labels, the
 * notices, the columns of the loan list and the stored rows of the lent table.
 */
#include "circulation/lendingpage.h"
#include "pagefixture.h"
#include "store/schema.h"

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class LendingPageTest : public test::PageFixture<LendingPage>
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        addReader(u"初一(3)班"_s, u"张三"_s, u"201409001"_s);
        addBook(u"A00001"_s, u"红楼梦"_s);
        addBook(u"A00002"_s, u"西游记"_s);
        // The page opens with empty boxes: a number left from the design
        // would lend to a pupil who is not there.
        EXPECT_TRUE(edit(u"编辑框_借书证号_借书还书"_s)->text().isEmpty());
        EXPECT_TRUE(edit(u"编辑框_借书编号"_s)->text().isEmpty());
        EXPECT_EQ(edit(u"编辑框_借书证号_借书还书"_s)->placeholderText(), u"扫描或输入借书证号"_s);
        // Typed after the emptiness checks above, so every test begins ready to lend A00001 to
        // 201409001.
        type(u"编辑框_借书证号_借书还书"_s, u"201409001"_s);
        type(u"编辑框_借书编号"_s, u"A00001"_s);
    }
    // Object name of the loan list. Column 0 holds the book number, column 3 a date and column 4 a
    // day count.
    const QString loans = u"超级列表框_显示借书情况"_s;
};

TEST_F(LendingPageTest, LendingShowsTheLogAndTheLoan)
{
    click(u"按钮_借书"_s);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(label(u"透明标签_图书是否可借"_s)->text(), u"成功记录所借图书！"_s);
    EXPECT_EQ(label(u"透明标签_读者信息"_s)->text(),
              u"班别：初一(3)班  姓名：张三  已借图书：1 本"_s);
    // Column 4 is 5 here and drops to 3 once the clock moves two days on, so it counts down by the
    // day.
    EXPECT_EQ(rowTexts(loans, 3), QStringList{u"2016年3月26日"_s});
    EXPECT_EQ(rowTexts(loans, 4), QStringList{u"5"_s});

    // The same copy a second time is refused, and the label names the borrower's card.
    click(u"按钮_借书"_s);
    EXPECT_EQ(label(u"透明标签_图书是否可借"_s)->text(), u"该图书已借出！"_s);
    EXPECT_EQ(label(u"透明标签_借阅者"_s)->text(), u"借阅者证号：201409001"_s);

    // With no book number a notice is shown and focus goes back to the book box.
    type(u"编辑框_借书编号"_s, u""_s);
    click(u"按钮_借书"_s);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"请输入图书编号"_s});
    EXPECT_TRUE(hasFocus(u"编辑框_借书编号"_s));
}

TEST_F(LendingPageTest, ReturningActsOnTheSelectedRowOfTheShownReader)
{
    click(u"按钮_借书"_s);
    type(u"编辑框_借书编号"_s, u"A00002"_s);
    click(u"按钮_借书"_s);
    clock.advanceSeconds(2 * 86400);
    click(u"按钮_查询借书情况"_s);
    EXPECT_EQ(rowTexts(loans, 4), (QStringList{u"3"_s, u"3"_s}));

    click(u"按钮_还书"_s);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"未选择书本"_s});

    selectRow(loans, 0);
    // The card box now differs from the selected row's borrower, so the return is refused and
    // focus goes to the card box.
    type(u"编辑框_借书证号_借书还书"_s, u"201409002"_s);
    click(u"按钮_还书"_s);
    EXPECT_EQ(dialogs.noticeTexts().constLast(),
              u"你已更改读者借书证号，该图书借阅者证号：201409001"_s);
    EXPECT_TRUE(hasFocus(u"编辑框_借书证号_借书还书"_s));

    type(u"编辑框_借书证号_借书还书"_s, u"201409001"_s);
    // Cleared so that the check below sees only what this return shows.
    dialogs.clear();
    click(u"按钮_还书"_s);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(label(u"透明标签_图书是否可借"_s)->text(), u"还书成功！"_s);
    EXPECT_EQ(rowTexts(loans, 0), QStringList{u"A00002"_s});
    // Each stored row is book|card, and a returned copy keeps 0 as its card.
    EXPECT_EQ(tableRows(kLentTable), (QStringList{u"A00001|0"_s, u"A00002|201409001"_s}));

    type(u"编辑框_借书证号_借书还书"_s, u"999"_s);
    click(u"按钮_查询借书情况"_s);
    EXPECT_EQ(label(u"透明标签_读者信息"_s)->text(), u"无该借书证号！"_s);
    EXPECT_TRUE(rowTexts(loans, 0).isEmpty());
}

// 预约 queues 李四 for a title that is out; returning it here says whom to
// keep it for, and the copy then goes to nobody else.
TEST_F(LendingPageTest, AReservedTitleReturnedHereIsKeptForItsReader)
{
    addReader(u"初一(4)班"_s, u"李四"_s, u"201409002"_s);
    click(u"按钮_借书"_s);
    // 李四 reserves A00001 while it is still out to 张三, so he is first in the queue.
    type(u"编辑框_借书证号_借书还书"_s, u"201409002"_s);
    click(u"按钮_预约"_s);
    EXPECT_EQ(label(u"透明标签_图书是否可借"_s)->text(), u"已预约《红楼梦》，排在第 1 位"_s);
    EXPECT_TRUE(dialogs.shown().isEmpty());

    type(u"编辑框_借书证号_借书还书"_s, u"201409001"_s);
    click(u"按钮_查询借书情况"_s);
    selectRow(loans, 0);
    click(u"按钮_还书"_s);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"预约：请留给 初一(4)班 李四（201409002）"_s});

    // 张三 may not take it back; 李四 may.
    type(u"编辑框_借书编号"_s, u"A00001"_s);
    // The copy stays on the shelf with card 0, and the refusal ends with the hold note.
    click(u"按钮_借书"_s);
    EXPECT_TRUE(tableRows(kLentTable).contains(u"A00001|0"_s));
    EXPECT_EQ(label(u"透明标签_图书是否可借"_s)->text(), u"不能借出！"_s);
    EXPECT_TRUE(dialogs.noticeTexts().constLast().endsWith(
        u"（预约：请留给 初一(4)班 李四（201409002））"_s))
        << dialogs.noticeTexts().constLast().toStdString();
    type(u"编辑框_借书证号_借书还书"_s, u"201409002"_s);
    click(u"按钮_借书"_s);
    EXPECT_EQ(tableRows(kLentTable), QStringList{u"A00001|201409002"_s});
    EXPECT_EQ(rowTexts(loans, 0), QStringList{u"A00001"_s});
}

} // namespace
