/*
 * Tests ReportPage: the year spin box, which starts at the clock's year and stays within its
 * range, viewing one year's rows of the loan report, and exporting them to a workbook. Report rows
 * are inserted straight into the database.
 */
#include "pagefixture.h"
#include "reports/reportpage.h"
#include "support/transferfixture.h"

#include <QSpinBox>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class ReportPageTest : public test::PageFixture<ReportPage>
{
protected:
    QSpinBox *year() const { return test::control<QSpinBox>(page.get(), u"编辑框1"_s); }
    // As the librarian types it: the box's text replaced key by key, no
    // Enter, so the year is read while it still stands as typed.
    void typeYear(const QString &text) const
    {
        year()->selectAll();
        QTest::keyClicks(year(), text);
    }
};

TEST_F(ReportPageTest, TheYearStartsAtTheClocksAndStaysWithinRange)
{
    EXPECT_EQ(year()->text(), u"2016"_s);
    year()->setValue(2095);
    // 2095 plus 11 steps would be 2106, but the box stops at 2100, and the step below 2000 leaves
    // it at 2000.
    for (int i = 0; i < 11; ++i)
        year()->stepBy(1);
    EXPECT_EQ(year()->text(), u"2100"_s);
    year()->setValue(2000);
    year()->stepBy(-1);
    EXPECT_EQ(year()->text(), u"2000"_s);
}

TEST_F(ReportPageTest, ViewAndExportOneYear)
{
    // The first value is the year that the page looks up.
    ASSERT_TRUE(database.execute(
        u"insert into 借阅报表 values('2015','A1','红楼梦','一班 甲','2015年3月21日','')"_s));
    ASSERT_TRUE(database.execute(
        u"insert into 借阅报表 values('2016','A2','西游记','一班 甲','2016年3月21日','')"_s));
    typeYear(u"2015"_s);
    click(u"按钮_查阅借阅报表"_s);
    const QString rows = u"超级列表框_借阅报表显示"_s;
    EXPECT_EQ(rowTexts(rows, 1), QStringList{u"红楼梦"_s});
    EXPECT_EQ(rowTexts(rows, 4), QStringList{u""_s});
    // 2014 has no rows, so the list is empty and no notice is shown.
    year()->stepBy(-1);
    click(u"按钮_查阅借阅报表"_s);
    EXPECT_TRUE(rowTexts(rows, 0).isEmpty());
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // Back to 2015, so only 红楼梦 is exported.
    year()->stepBy(1);
    const QString out = folder.file(u"report.xls"_s);
    dialogs.answerFileChoices({out});
    // The progress line shows only once there is progress to tell.
    EXPECT_TRUE(label(u"标签_导出借阅报表进度"_s)->isHidden());
    click(u"按钮_导出借阅报表"_s);
    EXPECT_FALSE(label(u"标签_导出借阅报表进度"_s)->isHidden());
    EXPECT_EQ(label(u"标签_导出借阅报表进度"_s)->text(), u"导出借阅报表成功！"_s);
    EXPECT_EQ(test::readWorkbook(out, u"Sheet1"_s, u"图书编号"_s, {u"书名"_s}),
              QList<QStringList>{{u"红楼梦"_s}});
}

} // namespace
