#include "pagefixture.h"
#include "reports/overduepage.h"
#include "reports/overdueprint.h"
#include "session/schoolname.h"
#include "support/transferfixture.h"

#include <QComboBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// What a poppler tool prints about a PDF file.
QString popplerOutput(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPages(const QString &path)
{
    for (const QString &line : popplerOutput(u"pdfinfo"_s, {path}).split(u'\n'))
        if (line.startsWith(u"Pages:"_s))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// Today is 21 March 2016: three pupils of two classes are late with five
// books, and 初二(1)班 has so many that its list runs over two pages.
class OverduePageTest : public test::PageFixture<OverduePage>
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        addReader(u"初一(3)班"_s, u"张三"_s, u"1"_s, u"A1|A2|"_s, u"2016年3月10日|2016年3月20日|"_s,
                  u"红楼梦|西游记|"_s);
        addReader(u"初一(3)班"_s, u"李四"_s, u"2"_s, u"A3|"_s, u"2016年3月1日|"_s, u"水浒传|"_s);
        QStringList books, dates, titles;
        for (int i = 0; i < 70; ++i) {
            books << u"C%1"_s.arg(i);
            dates << u"2016年2月%1日"_s.arg(1 + i % 28);
            titles << u"书%1"_s.arg(i);
        }
        addReader(u"初二(1)班"_s, u"王五"_s, u"3"_s, books.join(u'|') + u'|',
                  dates.join(u'|') + u'|', titles.join(u'|') + u'|');
        ASSERT_TRUE(saveSchoolName(database, u"松涛中学"_s));
        page->show();
    }
    QTreeWidget *tree() const { return test::control<QTreeWidget>(page.get(), u"树_逾期图书"_s); }
    QComboBox *classes() const { return test::control<QComboBox>(page.get(), u"组合框_班别"_s); }
};

TEST_F(OverduePageTest, GroupsByClassAndPupilWithTotals)
{
    ASSERT_EQ(tree()->topLevelItemCount(), 2);
    const QTreeWidgetItem *class3 = tree()->topLevelItem(0);
    EXPECT_EQ(class3->text(0), u"初一(3)班（逾期图书 2 本，读者 2 人）"_s);
    ASSERT_EQ(class3->childCount(), 2);
    const QTreeWidgetItem *pupil = class3->child(0);
    ASSERT_NE(pupil, nullptr);
    EXPECT_EQ(pupil->text(1), u"张三"_s);
    ASSERT_EQ(pupil->childCount(), 1);
    const QTreeWidgetItem *loan = pupil->child(0);
    ASSERT_NE(loan, nullptr);
    EXPECT_EQ(loan->text(3), u"A1"_s);
    EXPECT_EQ(loan->text(7), u"6"_s);
    EXPECT_EQ(tree()->topLevelItem(1)->text(0), u"初二(1)班（逾期图书 70 本，读者 1 人）"_s);
    EXPECT_EQ(label(u"标签_合计"_s)->text(), u"合计：逾期图书 72 本，读者 3 人，班级 2 个"_s);

    classes()->setCurrentIndex(classes()->findText(u"初一(3)班"_s));
    ASSERT_EQ(tree()->topLevelItemCount(), 1);
    EXPECT_EQ(label(u"标签_合计"_s)->text(), u"合计：逾期图书 2 本，读者 2 人，班级 1 个"_s);

    // A return elsewhere shows when the page is shown again; the class stays chosen.
    ASSERT_TRUE(database.execute(
        u"update 读者数据 set 图书编号串='0', 日期编号串='0', 书名串='0' where 借书证号='2'"_s));
    page->hide();
    page->show();
    EXPECT_EQ(classes()->currentText(), u"初一(3)班"_s);
    EXPECT_EQ(label(u"标签_合计"_s)->text(), u"合计：逾期图书 1 本，读者 1 人，班级 1 个"_s);
}

TEST_F(OverduePageTest, PrintsOnePagePerClassHeadedForTheTeacher)
{
    const QString all = folder.file(u"all.pdf"_s);
    dialogs.answerFileChoices({all});
    click(u"按钮_导出PDF"_s);
    // 初一(3)班 on one page, 70 loans of 初二(1)班 over two more.
    EXPECT_EQ(pdfPages(all), 3);
    const QString first =
        popplerOutput(u"pdftotext"_s, {u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, all, u"-"_s});
    EXPECT_TRUE(first.contains(u"松涛中学"_s)) << first.toStdString();
    EXPECT_TRUE(first.contains(u"班别：初一(3)班"_s)) << first.toStdString();
    EXPECT_TRUE(first.contains(u"2016年3月21日"_s)) << first.toStdString();
    EXPECT_FALSE(first.contains(u"王五"_s));
    const QString third =
        popplerOutput(u"pdftotext"_s, {u"-f"_s, u"3"_s, u"-l"_s, u"3"_s, all, u"-"_s});
    EXPECT_TRUE(third.contains(u"班别：初二(1)班"_s)) << third.toStdString();

    classes()->setCurrentIndex(classes()->findText(u"初一(3)班"_s));
    const QString one = folder.file(u"one.pdf"_s);
    dialogs.answerFileChoices({one});
    click(u"按钮_导出PDF"_s);
    EXPECT_EQ(pdfPages(one), 1);

    dialogs.answerFileChoices({folder.file(u"no/such/folder/x.pdf"_s)});
    click(u"按钮_导出PDF"_s);
    EXPECT_EQ(dialogs.noticeTexts().constLast(), u"写入 PDF 文件失败！"_s);
}

// The heading of a notice is never cut: a school and a class too long for
// one line go on over the next, every column heading and every date shows
// whole. (The title ran off both sides of the page; 逾期天数 and the dates
// were cut short with "…".)
TEST_F(OverduePageTest, NoticeHeadingsAndDatesPrintWhole)
{
    const QString school =
        u"松涛竹韵市第一实验中学暨松涛竹韵外国语学校（初中部、高中部及国际部）联合图书馆"_s;
    const QString className = u"初二(12)班科技创新实验班（航模、机器人与编程兴趣小组）"_s;
    ASSERT_TRUE(saveSchoolName(database, school));
    addReader(className, u"欧阳娜娜娜娜"_s, u"20140900000012"_s, u"B1|"_s, u"2016年2月1日|"_s,
              u"书|"_s);
    page->reload();
    classes()->setCurrentIndex(classes()->findText(className));
    const QString path = folder.file(u"long.pdf"_s);
    dialogs.answerFileChoices({path});
    click(u"按钮_导出PDF"_s);
    ASSERT_EQ(pdfPages(path), 1);
    QString text = popplerOutput(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
    text.remove(QRegularExpression(u"\\s"_s));
    for (const QString &whole :
         QStringList{school + u"逾期图书通知"_s, u"班别："_s + className, u"日期：2016年3月21日"_s,
                     u"姓名借书证号图书编号书名借书日期应还书日期逾期天数"_s})
        EXPECT_TRUE(text.contains(whole)) << whole.toStdString() << "\n" << text.toStdString();
    // The loan's line: both dates whole and the days after them.
    EXPECT_TRUE(text.contains(QRegularExpression(
        u"欧阳娜娜娜娜20140900000012B1书2016-02-012016-\\d\\d-\\d\\d\\d+本班"_s)))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u'…')) << text.toStdString();

    // On the page, too, every column after the class shows its texts whole.
    const QFontMetrics metrics = tree()->fontMetrics();
    QTreeWidgetItem *loan = tree()->topLevelItem(0)->child(0)->child(0);
    for (int column = 1; column < tree()->columnCount(); ++column) {
        const int needed = std::max(metrics.horizontalAdvance(tree()->headerItem()->text(column)),
                                    metrics.horizontalAdvance(loan->text(column)));
        EXPECT_GE(tree()->columnWidth(column), needed + 6) << column;
    }
    EXPECT_EQ(loan->text(3), u"B1"_s);
}

// Columns as wide as they need, the title's taking the rest; where that is
// too little for the title's heading the others give up what they can spare.
TEST(NoticeColumns, EveryHeadingKeepsItsRoom)
{
    const struct
    {
        QList<double> least;
        QList<double> needs;
        double total;
        QList<double> expected;
    } cases[] = {
        {{10, 10, 10}, {20, 10, 30}, 100, {20, 50, 30}},
        // 50 + 45 leave the title 5 of its 10: the others spare 40 and 35.
        {{10, 10, 10}, {50, 10, 45}, 100, {47.3333, 10, 42.6667}},
        // Headings wider than the page: each in proportion to its own.
        {{40, 40, 40}, {50, 40, 40}, 60, {20, 20, 20}},
    };
    for (const auto &c : cases) {
        const QList<double> widths = noticeColumnWidths(c.least, c.needs, 1, c.total);
        ASSERT_EQ(widths.size(), c.expected.size());
        double sum = 0;
        for (qsizetype i = 0; i < widths.size(); ++i) {
            EXPECT_NEAR(widths[i], c.expected[i], 0.001) << c.total << " " << i;
            sum += widths[i];
        }
        EXPECT_NEAR(sum, c.total, 0.001);
    }
}

TEST_F(OverduePageTest, ExportsTheShownListToAWorkbook)
{
    classes()->setCurrentIndex(classes()->findText(u"初一(3)班"_s));
    for (const QString &name : {u"list.xls"_s, u"list.xlsx"_s}) {
        const QString path = folder.file(name);
        dialogs.answerFileChoices({path});
        click(u"按钮_导出工作簿"_s);
        EXPECT_EQ(test::readWorkbook(path, u"逾期图书"_s, u"班别"_s,
                                     {u"姓名"_s, u"图书编号"_s, u"应还书日期"_s, u"逾期天数"_s}),
                  (QList<QStringList>{{u"张三"_s, u"A1"_s, u"2016年3月15日"_s, u"6"_s},
                                      {u"李四"_s, u"A3"_s, u"2016年3月6日"_s, u"15"_s}}))
            << name.toStdString();
        // The days count and the dates sort as such; card and book numbers
        // stay texts.
        EXPECT_EQ(test::readCellKinds(path, u"逾期图书"_s, 2),
                  (QStringList{u"text"_s, u"text"_s, u"text"_s, u"text"_s, u"text"_s, u"date"_s,
                               u"date"_s, u"number"_s, u"number"_s}))
            << name.toStdString();
    }
}

} // namespace
