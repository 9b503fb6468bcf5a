// The stock-taking page driven as a librarian with a scanner does: codes
// typed into the focused box, each answered by its own sound and colour.
#include "pagefixture.h"
#include "stocktake/stocktakepage.h"
#include "store/bookstatustable.h"
#include "store/lenttable.h"
#include "workbook/anyworkbook.h"

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// Records each scan kind the page sounds into a list owned by the fixture, so a test can check
// which kinds were sounded and in what order.
class HeardKinds final : public StocktakeSignal
{
public:
    explicit HeardKinds(QList<StockScanKind> &heard) : m_heard(heard) { }
    void sound(StockScanKind kind) override { m_heard << kind; }

private:
    // A reference, so the list must outlive this object; the fixture's heard member is that list.
    QList<StockScanKind> &m_heard;
};

class StocktakePageTest : public test::PageFixture<StocktakePage>
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        addBook(u"P1"_s, u"书一"_s, u"111"_s, {}, u"A架"_s);
        addBook(u"P2"_s, u"书二"_s, {}, {}, u"A架"_s);
        addBook(u"P3"_s, u"书三"_s, {}, {}, u"A架"_s);
        addBook(u"Q1"_s, u"别架书"_s, {}, {}, u"B架"_s);
        // R1 holds P3 on loan, both in the reader's own fields and in LentTable, so scanning P3 on
        // its shelf counts as lent yet found.
        addReader(u"初一(3)班"_s, u"张三"_s, u"R1"_s, u"P3|"_s, u"2016年3月18日|"_s, u"书三|"_s);
        ASSERT_TRUE(LentTable(database).insert(u"P3"_s, u"R1"_s));
        page->setSignal(std::make_unique<HeardKinds>(heard));
        page->show();
        page->activateWindow();
        // The window must be active to take keyboard focus, which scanInto relies on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(page.get()));
    }

    void scanInto(const QString &code)
    {
        QWidget *focused = page->focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClicks(focused, code);
        // The focused widget is looked up again for Return instead of reusing the one the code was
        // typed into.
        QTest::keyClick(page->focusWidget(), Qt::Key_Return);
    }

    QList<StockScanKind> heard;
};

TEST_F(StocktakePageTest, EachKindSoundsAndShowsItsOwnAndTheReportListsTheExceptions)
{
    // Before a stocktake starts, a scan only shows a hint and no kind is sounded.
    scanInto(u"111"_s); // nothing to scan into yet
    EXPECT_TRUE(label(u"标签_扫描结果"_s)->text().contains(u"请先开始盘点"_s));
    EXPECT_TRUE(heard.isEmpty());
    page->startStocktake({u"A架"_s});
    ASSERT_TRUE(hasFocus(u"编辑框_盘点扫描"_s));

    QSet<QString> colours;
    // 111 finds P1, a second 111 is a repeat, Q1 belongs to B架, ZZ matches nothing and P3 is on
    // loan yet on the shelf: five different kinds, so five different styles.
    for (const QString &code : {u"111"_s, u"111"_s, u"Q1"_s, u"ZZ"_s, u"P3"_s}) {
        scanInto(code);
        colours.insert(edit(u"编辑框_盘点扫描"_s)->styleSheet());
        // Ready for the next scan: the focus stays, the text is selected.
        EXPECT_TRUE(hasFocus(u"编辑框_盘点扫描"_s));
        EXPECT_EQ(edit(u"编辑框_盘点扫描"_s)->selectedText(), code);
    }
    EXPECT_EQ(
        heard,
        (QList<StockScanKind>{StockScanKind::Found, StockScanKind::Twice, StockScanKind::OtherShelf,
                              StockScanKind::Unknown, StockScanKind::LentFound}));
    EXPECT_EQ(colours.size(), 5);
    // A架 holds three books but P3 is lent, so two should be on the shelf; only P1 counts as found,
    // while all five scans count.
    EXPECT_EQ(label(u"标签_盘点进度"_s)->text(), u"已找到 1 / 应在架 2 册，扫描 5 次"_s);
    // The scan list shows the newest scan first.
    EXPECT_EQ(rowTexts(u"列表_盘点扫描"_s, 2),
              (QStringList{u"P3"_s, u"ZZ"_s, u"Q1"_s, u"111"_s, u"111"_s}));

    click(u"按钮_刷新报告"_s);
    EXPECT_EQ(
        rowTexts(u"列表_盘点报告"_s, 0),
        (QStringList{u"未找到"_s, u"借出但在架"_s, u"非本架图书"_s, u"未知条码"_s, u"重复扫描"_s}));
    // The repeated scan is reported under P1, the book that 111 resolves to, not under the code
    // that was typed.
    EXPECT_EQ(rowTexts(u"列表_盘点报告"_s, 1),
              (QStringList{u"P2"_s, u"P3"_s, u"Q1"_s, u"ZZ"_s, u"P1"_s}));
    EXPECT_TRUE(page->reportHtml().contains(u"<td>别架书</td>"_s));

    const QString path = folder.path() + u"/盘点报告.xls"_s;
    dialogs.answerFileChoices({path});
    click(u"按钮_导出报告"_s);
    const std::optional<AnyWorkbook> workbook = AnyWorkbook::open(path);
    ASSERT_TRUE(workbook);
    const std::optional<xls::SheetData> sheet = workbook->readSheet(workbook->firstWorksheet());
    ASSERT_TRUE(sheet);
    QStringList firstColumn;
    // Only the first column of the header row and the five category rows below it is collected.
    for (const xls::Cell &cell : sheet->cells)
        if (cell.column == 0 && cell.row <= 5)
            firstColumn << sheet->text(cell);
    EXPECT_EQ(firstColumn,
              (QStringList{u"类别"_s, u"未找到"_s, u"借出但在架"_s, u"非本架图书"_s, u"未知条码"_s,
                           u"重复扫描"_s}));
}

TEST_F(StocktakePageTest, FinishingShowsTheReadersThenReturnsAndMarksLost)
{
    page->startStocktake({u"A架"_s});
    scanInto(u"P1"_s);
    scanInto(u"P3"_s);
    dialogs.clear();
    // Three yeses answer, in order, ending the sitting, returning the lent-but-found book and
    // marking the missing one lost.
    dialogs.answerConfirmations({true, true, true}); // end, return, mark lost
    click(u"按钮_刷新报告"_s); // usable while open
    QTest::keyClick(page->focusWidget(), Qt::Key_F11);

    ASSERT_GE(dialogs.shown().size(), 4);
    // The dialog after the first confirmation lists the lent books found on the shelf together
    // with their readers.
    const QString readers = dialogs.shown().at(1).text;
    EXPECT_TRUE(readers.contains(u"P3"_s) && readers.contains(u"张三"_s)) << readers.toStdString();
    std::optional<LentRecord> p3;
    ASSERT_TRUE(LentTable(database).find(u"P3"_s, p3));
    EXPECT_FALSE(p3->isOut());
    // P2 was never scanned, so it is marked lost; P1 was found and is not.
    EXPECT_EQ(BookStatusTable(database).isLost(u"P2"_s), true);
    EXPECT_EQ(BookStatusTable(database).isLost(u"P1"_s), false);
    EXPECT_EQ(label(u"标签_盘点状态"_s)->text(), u"没有正在进行的盘点"_s);
    EXPECT_TRUE(button(u"按钮_开始盘点"_s)->isEnabled());
    EXPECT_FALSE(button(u"按钮_结束盘点"_s)->isEnabled());
}

// Finishing asks first, saying what it does, and a "no" leaves everything
// as it was: no loan returned, nothing marked lost, the sitting open.
TEST_F(StocktakePageTest, FinishingAsksFirstAndANoChangesNothing)
{
    page->startStocktake({u"A架"_s});
    scanInto(u"P1"_s);
    scanInto(u"P3"_s);
    dialogs.clear();
    dialogs.answerConfirmations({false});
    click(u"按钮_结束盘点"_s);

    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().at(0).kind, test::ScriptedDialogs::Shown::Kind::Confirmation);
    // The counts come from this sitting: one lent book found, P3, and one book not found, P2.
    EXPECT_EQ(
        dialogs.shown().at(0).text,
        u"结束本次盘点？结束后不能再扫描。\n记录为借出却在书架上找到 1 册：接着询问是否办理归还。"
        "\n未找到 1 册：接着询问是否登记为丢失。"_s);
    std::optional<LentRecord> p3;
    ASSERT_TRUE(LentTable(database).find(u"P3"_s, p3));
    EXPECT_TRUE(p3->isOut());
    EXPECT_EQ(BookStatusTable(database).isLost(u"P2"_s), false);
    EXPECT_TRUE(button(u"按钮_结束盘点"_s)->isEnabled());
    EXPECT_NE(label(u"标签_盘点状态"_s)->text(), u"没有正在进行的盘点"_s);
}

} // namespace
