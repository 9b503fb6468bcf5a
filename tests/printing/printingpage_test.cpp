#include "catalogue/searchpage.h"
#include "pages/pagefixture.h"
#include "pdfcheck.h"
#include "printing/printingpage.h"
#include "printing/sheetlayout.h"
#include "session/schoolname.h"
#include "support/transferfixture.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class PrintingPageTest : public test::PageFixture<PrintingPage>
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        addBook(u"A00001"_s, u"红楼梦"_s, {}, {}, u"文学书架一"_s);
        addBook(u"A00002"_s, u"红楼梦新证"_s);
        addBook(u"20160003"_s, u"西游记"_s);
        addReader(u"初一(3)班"_s, u"张三"_s, u"201409001"_s);
        addReader(u"初一(3)班"_s, u"王五"_s, u"201409003"_s);
        addReader(u"初二(1)班"_s, u"李四"_s, u"201409002"_s);
        page->setPdfChooser([this] { return chosenPdf; });
    }
    QPlainTextEdit *numbers() const
    {
        return test::control<QPlainTextEdit>(page.get(), u"编辑框_标签图书编号"_s);
    }
    QComboBox *combo(const QString &name) const
    {
        return test::control<QComboBox>(page.get(), name);
    }

    QString chosenPdf = folder.path() + u"/标签"_s; // ".pdf" is added
};

// The librarian scans two books, picks a sheet, moves a margin and starts at
// the fourth label of a used sheet: the PDF scans back, the sheet and its
// margin are remembered for the next start of the page.
TEST_F(PrintingPageTest, ScannedNumbersPrintOnTheChosenSheetWhichIsRemembered)
{
    page->show();
    page->addBookNumbers({u"A00001"_s});
    for (const QString &scan : {u"20160003"_s, u"A00002"_s}) {
        QTest::keyClicks(numbers(), scan); // a scanner types the code, then Enter
        QTest::keyClick(numbers(), Qt::Key_Return);
    }
    QComboBox *stock = combo(u"组合框_标签版式"_s);
    stock->setCurrentIndex(stock->findData(u"4x10"_s));
    test::control<QDoubleSpinBox>(page.get(), u"编辑框_左边距"_s)->setValue(6);
    test::control<QSpinBox>(page.get(), u"编辑框_起始标签"_s)->setValue(39);
    click(u"按钮_标签存为PDF"_s);
    EXPECT_TRUE(dialogs.shown().isEmpty());

    const QString pdf = chosenPdf + u".pdf"_s;
    EXPECT_EQ(test::pdfPageCount(pdf), 2);
    EXPECT_EQ(test::pdfBarcodes(pdf),
              (QList<QStringList>{{u"20160003"_s, u"A00001"_s}, {u"A00002"_s}}));

    SheetGrid expected = labelStock(u"4x10"_s)->grid;
    expected.left = 6;
    EXPECT_EQ(readLabelSheetChoice(database), (LabelSheetChoice{u"4x10"_s, expected}));
    PrintingPage again(context);
    EXPECT_EQ(test::control<QComboBox>(&again, u"组合框_标签版式"_s)->currentData(), u"4x10"_s);
    EXPECT_EQ(test::control<QDoubleSpinBox>(&again, u"编辑框_左边距"_s)->value(), 6);
}

// A mistyped number among the scanned ones: the others are printed, and the
// librarian is told which were left out.
TEST_F(PrintingPageTest, UnknownNumbersAreLeftOutAndNamed)
{
    numbers()->setPlainText(u"A00001\nX9\nA00002\n"_s);
    click(u"按钮_标签存为PDF"_s);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"没有这些图书编号的图书，未印它们的标签：X9"_s});
    EXPECT_EQ(test::pdfBarcodes(chosenPdf + u".pdf"_s),
              (QList<QStringList>{{u"A00001"_s, u"A00002"_s}}));
}

TEST_F(PrintingPageTest, RefusalsSayWhyAndWriteNothing)
{
    const auto refusal = [this](const QString &button) {
        const qsizetype before = dialogs.shown().size();
        click(button);
        return dialogs.shown().size() == before + 1 ? dialogs.shown().constLast().text : QString();
    };
    EXPECT_EQ(refusal(u"按钮_标签存为PDF"_s), u"请输入或扫描要印标签的图书编号"_s);
    numbers()->setPlainText(u"X8\nX9\n"_s);
    EXPECT_EQ(refusal(u"按钮_标签存为PDF"_s), u"没有这些图书编号的图书：X8、X9"_s);
    numbers()->setPlainText(u"A00001"_s);
    test::control<QDoubleSpinBox>(page.get(), u"编辑框_上边距"_s)->setValue(100);
    test::control<QDoubleSpinBox>(page.get(), u"编辑框_下边距"_s)->setValue(100);
    test::control<QDoubleSpinBox>(page.get(), u"编辑框_上下间距"_s)->setValue(5);
    EXPECT_EQ(refusal(u"按钮_标签存为PDF"_s), u"页边距和间距过大，标签太小，放不下条码"_s);
    EXPECT_FALSE(QFileInfo::exists(chosenPdf + u".pdf"_s));
    // Nothing refused was remembered.
    EXPECT_EQ(readLabelSheetChoice(database).grid, labelStocks().constFirst().grid);
}

TEST_F(PrintingPageTest, CardsOfTheChosenClassCarryTheSchoolsName)
{
    ASSERT_TRUE(saveSchoolName(database, u"松涛中学"_s));
    page->show();
    QComboBox *classes = combo(u"组合框_借书证班别"_s);
    ASSERT_EQ(classes->count(), 2);
    classes->setCurrentIndex(classes->findText(u"初一(3)班"_s));
    chosenPdf = folder.path() + u"/借书证.PDF"_s;
    click(u"按钮_借书证存为PDF"_s);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(test::pdfBarcodes(chosenPdf), (QList<QStringList>{{u"201409001"_s, u"201409003"_s}}));

    // A class added since is offered when the page is shown again.
    addReader(u"初三(2)班"_s, u"赵六"_s, u"201409004"_s);
    page->hide();
    page->show();
    EXPECT_EQ(classes->count(), 3);
}

// "打印条码标签…" on the search results hands over the selected rows, or
// every row when none is selected.
class SearchLabelsTest : public test::PageFixture<SearchPage>
{ };

TEST_F(SearchLabelsTest, TheResultListHandsItsBookNumbersToTheLabels)
{
    addBook(u"A00001"_s, u"红楼梦"_s);
    addBook(u"A00002"_s, u"红楼梦新证"_s);
    addBook(u"A00003"_s, u"西游记"_s);
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    type(u"编辑框_要搜索的书名"_s, u"红楼"_s);
    click(u"按钮_搜索图书"_s);
    QSignalSpy requested(page.get(), &SearchPage::labelsRequested);
    QTableView *results = list(u"超级列表框_显示图书搜索结果"_s);
    auto *action = results->findChild<QAction *>(u"动作_打印条码标签"_s);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), u"打印条码标签…"_s);

    action->trigger();
    selectRow(u"超级列表框_显示图书搜索结果"_s, 1);
    results->setFocus();
    QTest::keyClick(results, Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(requested.size(), 2);
    EXPECT_EQ(requested.at(0).at(0).toStringList(), (QStringList{u"A00001"_s, u"A00002"_s}));
    EXPECT_EQ(requested.at(1).at(0).toStringList(), QStringList{u"A00002"_s});
}

} // namespace

namespace {

// The book list of a delivery, as a workbook laid out for the book import,
// adds its numbers to the box once each; a file that is not such a
// workbook adds nothing and says what is needed.
TEST_F(PrintingPageTest, BookNumbersComeFromAWorkbookOfTheImportsLayout)
{
    page->show();
    const QString delivery = folder.path() + u"/到货清单.xlsx"_s;
    test::writeWorkbook(delivery, u"Sheet1"_s, {u"书名"_s, u"图书编号"_s},
                        {{u"红楼梦"_s, u"A00001"_s},
                         {u"西游记"_s, u"20160003"_s},
                         {u"无编号"_s, {}},
                         {u"红楼梦"_s, u"A00001"_s}});
    const QString notes = folder.path() + u"/说明.xls"_s;
    test::writeWorkbook(notes, u"Sheet1"_s, {u"书名"_s}, {{u"红楼梦"_s}});

    page->addBookNumbers({u"A00002"_s});
    dialogs.answerFileChoices({delivery, notes});
    button(u"按钮_从工作簿导入图书编号"_s)->click();
    EXPECT_EQ(numbers()->toPlainText(), u"A00002\nA00001\n20160003\n"_s);
    EXPECT_TRUE(dialogs.noticeTexts().isEmpty());

    button(u"按钮_从工作簿导入图书编号"_s)->click();
    EXPECT_EQ(numbers()->toPlainText(), u"A00002\nA00001\n20160003\n"_s);
    ASSERT_EQ(dialogs.noticeTexts().size(), 1);
    EXPECT_TRUE(dialogs.noticeTexts().constFirst().contains(u"图书编号"_s));
}

} // namespace
