/*
 * Drives the statistics page over a small lending report of three readers and five lendings. One
 * lending falls before the default term start, and one is by a borrower who is no reader. Each
 * test reads the page's tables cell by cell and its charts bar by bar, then changes the date
 * range, the class filter or the data and reads again. The second test saves charts and exports
 * every table through scripted file dialogs.
 */
#include "pagefixture.h"
#include "reports/statspage.h"
#include "support/transferfixture.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QTabWidget>
#include <QTableWidget>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// Today is 21 March 2016, so the page opens on the term from 1 March.
class StatsPageTest : public test::PageFixture<StatsPage>
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        addReader(u"初一(3)班"_s, u"张三"_s, u"1"_s);
        addReader(u"初一(3)班"_s, u"李四"_s, u"2"_s);
        addReader(u"初二(1)班"_s, u"王五"_s, u"3"_s);
        // 王五's only lending falls on 29 February, outside the opening range, and 无名氏 matches no
        // added reader, so these rows drive the zero count, the 未知班级 row and the list of readers
        // who borrowed nothing.
        const QList<QStringList> lendings = {
            {u"B1"_s, u"红楼梦"_s, u"初一(3)班 张三"_s, u"2016年3月1日"_s},
            {u"B2"_s, u"红楼梦"_s, u"初一(3)班 张三"_s, u"2016年3月2日"_s},
            {u"B3"_s, u"西游记"_s, u"初一(3)班 李四"_s, u"2016年3月21日"_s},
            {u"B3"_s, u"西游记"_s, u"初二(1)班 王五"_s, u"2016年2月29日"_s},
            {u"B4"_s, u"论语"_s, u"无名氏"_s, u"2016年3月4日"_s},
        };
        for (const QStringList &row : lendings)
            ASSERT_TRUE(database.execute(u"insert into 借阅报表 values('2016',?,?,?,?,'')"_s, row));
        // Showing the page is what loads the statistics, as the later hide and show in the first
        // test relies on, so it comes after the rows are in.
        page->show();
    }
    QTableWidget *table(const QString &name) const
    {
        return test::control<QTableWidget>(page.get(), name);
    }
    // Reads one column's texts from the top row down, expecting every cell to hold an item.
    QStringList column(const QString &name, int index) const
    {
        QStringList texts;
        for (int row = 0; row < table(name)->rowCount(); ++row)
            texts << table(name)->item(row, index)->text();
        return texts;
    }
    QList<qreal> bars(const QString &chart) const
    {
        const auto *view = test::control<QChartView>(page.get(), chart);
        // Only the first series and its first bar set are read; a chart whose first series is
        // missing or is not a bar series yields an empty list.
        const auto *series = qobject_cast<QAbstractBarSeries *>(view->chart()->series().value(0));
        QList<qreal> values;
        if (series != nullptr)
            for (int i = 0; i < series->barSets().value(0)->count(); ++i)
                values << series->barSets().value(0)->at(i);
        return values;
    }
    void showTab(int index) const
    {
        test::control<QTabWidget>(page.get(), u"选择夹_统计"_s)->setCurrentIndex(index);
    }
};

TEST_F(StatsPageTest, OpensOnTheTermWithChartsAndTables)
{
    EXPECT_EQ(test::control<QDateEdit>(page.get(), u"日期_起始"_s)->date(), QDate(2016, 3, 1));
    EXPECT_EQ(column(u"表格_各班借阅"_s, 0),
              (QStringList{u"初一(3)班"_s, u"初二(1)班"_s, u"未知班级"_s}));
    // The 3 for 初一(3)班 are B1, B2 and B3; 初二(1)班 shows 0 because 王五's lending is before 1 March;
    // the 论语 lending by 无名氏 falls to 未知班级.
    EXPECT_EQ(column(u"表格_各班借阅"_s, 1), (QStringList{u"3"_s, u"0"_s, u"1"_s}));
    EXPECT_EQ(bars(u"图表_各班借阅"_s), (QList<qreal>{1, 0, 3})); // from the bottom up
    EXPECT_EQ(bars(u"图表_每月借阅"_s), QList<qreal>{4});
    EXPECT_EQ(column(u"表格_热门书名"_s, 1), (QStringList{u"红楼梦"_s, u"西游记"_s, u"论语"_s}));
    EXPECT_EQ(column(u"表格_热门图书"_s, 1), (QStringList{u"B1"_s, u"B2"_s, u"B3"_s, u"B4"_s}));
    EXPECT_EQ(column(u"表格_阅读之星"_s, 2), (QStringList{u"张三"_s, u"李四"_s, u"无名氏"_s}));
    EXPECT_EQ(column(u"表格_未借书读者"_s, 1), QStringList{u"王五"_s});

    auto *readerClass = test::control<QComboBox>(page.get(), u"组合框_读者班别"_s);
    readerClass->setCurrentIndex(readerClass->findText(u"初一(3)班"_s));
    EXPECT_EQ(column(u"表格_阅读之星"_s, 2), (QStringList{u"张三"_s, u"李四"_s}));

    // A wider range, February included.
    test::control<QDateEdit>(page.get(), u"日期_起始"_s)->setDate(QDate(2016, 2, 1));
    click(u"按钮_统计"_s);
    // From 1 February the months are February with one lending and March with four.
    EXPECT_EQ(bars(u"图表_每月借阅"_s), (QList<qreal>{1, 4}));
    // 王五's 29 February lending is now in range, so nobody is left without a loan.
    EXPECT_TRUE(column(u"表格_未借书读者"_s, 1).isEmpty());
    EXPECT_EQ(readerClass->currentText(), u"初一(3)班"_s); // the choice stays

    // A lending made meanwhile is counted when the page is shown again.
    ASSERT_TRUE(database.execute(
        u"insert into 借阅报表 values('2016','B5','诗经','初二(1)班 王五','2016年3月5日','')"_s));
    page->hide();
    page->show();
    // 初二(1)班 now counts 2, the 29 February lending and the new 5 March one, so the widened start
    // date also survives hiding and showing.
    EXPECT_EQ(column(u"表格_各班借阅"_s, 1), (QStringList{u"3"_s, u"2"_s, u"1"_s}));
}

TEST_F(StatsPageTest, SavesChartsAndExportsTables)
{
    // Tabs 0 and 1 hold charts; each save is answered with its own PNG path, and the image must
    // load and be more than 100 pixels wide.
    for (const int tab : {0, 1}) {
        showTab(tab);
        const QString path = folder.file(u"chart%1.png"_s.arg(tab));
        dialogs.answerFileChoices({path});
        click(u"按钮_保存图表"_s);
        const QImage picture(path);
        EXPECT_FALSE(picture.isNull()) << tab;
        EXPECT_GT(picture.width(), 100);
    }
    showTab(2);
    click(u"按钮_保存图表"_s); // no chart on the books tab
    EXPECT_EQ(dialogs.noticeTexts().constLast(), u"本页没有图表。"_s);

    // Every table, each its own sheet, whichever tab is shown; counts and
    // places are numbers, book numbers texts.
    for (const QString &name : {u"stats.xlsx"_s, u"stats.xls"_s}) {
        // Both the xlsx and the xls workbook must hold the same sheets and cells.
        SCOPED_TRACE(name.toStdString());
        const QString path = folder.file(name);
        dialogs.answerFileChoices({path});
        click(u"按钮_导出工作簿"_s);
        EXPECT_EQ(test::readSheetNames(path),
                  (QStringList{u"各班借阅"_s, u"每月借阅"_s, u"热门书名"_s, u"热门图书"_s,
                               u"阅读之星"_s, u"未借书读者"_s}));
        EXPECT_EQ(test::readWorkbook(path, u"热门书名"_s, u"名次"_s, {u"书名"_s, u"借阅次数"_s}),
                  (QList<QStringList>{
                      {u"红楼梦"_s, u"2"_s}, {u"西游记"_s, u"1"_s}, {u"论语"_s, u"1"_s}}));
        EXPECT_EQ(test::readWorkbook(path, u"热门图书"_s, u"名次"_s, {u"图书编号"_s}),
                  (QList<QStringList>{{u"B1"_s}, {u"B2"_s}, {u"B3"_s}, {u"B4"_s}}));
        // The last column is the renewals' count.
        EXPECT_EQ(test::readCellKinds(path, u"热门图书"_s, 2),
                  (QStringList{u"number"_s, u"text"_s, u"text"_s, u"number"_s, u"number"_s}));
        // The class table's first cell is the class name and the other four cells are counts.
        EXPECT_EQ(test::readCellKinds(path, u"各班借阅"_s, 2),
                  (QStringList{u"text"_s, u"number"_s, u"number"_s, u"number"_s, u"number"_s}));
        EXPECT_EQ(test::readWorkbook(path, u"未借书读者"_s, u"借书证号"_s, {u"借书证号"_s}),
                  (QList<QStringList>{{u"3"_s}}));
        // The card number 3 stays text, like the name columns, even though it reads as a number.
        EXPECT_EQ(test::readCellKinds(path, u"未借书读者"_s, 2),
                  (QStringList{u"text"_s, u"text"_s, u"text"_s}));
    }
}

} // namespace
