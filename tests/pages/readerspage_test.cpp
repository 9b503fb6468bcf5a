/*
 * Tests ReadersPage through PageFixture: the reader list, the form boxes filled from a selected
 * row, deletion, the search box and the class filter, workbook import and export, editing, and the
 * new-school-year dialog. Readers are added straight to the database, and the page shows them only
 * after fillReaderList or the 刷新 button. The list hides rows for the search box and the class
 * filter, but it keeps the register's count and the original list numbers. Editing compares the
 * form with the record as it is now, and refuses to write when they differ.
 */
#include "pagefixture.h"
#include "readers/readerspage.h"
#include "store/schema.h"
#include "support/transferfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTableWidget>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class ReadersPageTest : public test::PageFixture<ReadersPage>
{
protected:
    const QString readers = u"超级列表框_显示读者信息"_s;
};

TEST_F(ReadersPageTest, ListSelectionViewAndDelete)
{
    addReader(u"一班"_s, u"甲"_s, u"201409001"_s);
    // The last three fields are '|'-ended strings of book numbers, dates and titles. Column 4
    // shows the book string as stored, and an empty one for a reader with no loans.
    addReader(u"二班"_s, u"乙"_s, u"201409002"_s, u"A1|B2|"_s, u"d|d|"_s, u"t|t|"_s);
    page->fillReaderList();
    EXPECT_EQ(label(u"透明标签_当前读者数量"_s)->text(), u"当前读者数量：2个"_s);
    EXPECT_EQ(rowTexts(readers, 4), (QStringList{u""_s, u"A1|B2|"_s}));

    // Selecting a row fills the class, name and card boxes, and also the box used to go to a card.
    selectRow(readers, 1);
    EXPECT_EQ(edit(u"编辑框_班别"_s)->text(), u"二班"_s);
    EXPECT_EQ(edit(u"编辑框_姓名"_s)->text(), u"乙"_s);
    EXPECT_EQ(edit(u"编辑框_借书证号_添加"_s)->text(), u"201409002"_s);
    EXPECT_EQ(edit(u"编辑框_转到借书证号"_s)->text(), u"201409002"_s);
    // 乙 still has books, so deletion is refused with a notice.
    click(u"按钮_删除选中的读者"_s);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"该读者有图书未还，不能删除！"_s});

    type(u"编辑框_转到借书证号"_s, u"201409001"_s);
    click(u"按钮_查看读者信息"_s);
    EXPECT_EQ(edit(u"编辑框_姓名"_s)->text(), u"甲"_s);
    // The confirmation is answered yes, so 甲, shown through the go-to box, is deleted.
    dialogs.answerConfirmations({true});
    click(u"按钮_删除选中的读者"_s);
    EXPECT_EQ(rowTexts(readers, 3), QStringList{u"201409002"_s});
    EXPECT_EQ(label(u"透明标签_当前读者数量"_s)->text(), u"当前读者数量：1个"_s);

    dialogs.clear();
    // With an empty card, a notice is shown and focus goes back to the go-to box.
    type(u"编辑框_转到借书证号"_s, u""_s);
    click(u"按钮_查看读者信息"_s);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"请输入借书证号"_s});
    EXPECT_TRUE(hasFocus(u"编辑框_转到借书证号"_s));
}

// Today is 21 March 2016: a book lent on the 10th was due on the 15th.
TEST_F(ReadersPageTest, ReadersWithAnOverdueBookStandOut)
{
    // 甲's book was due on the 15th, so it is overdue. 乙's book was lent on the 20th and is not yet
    // overdue, and 丙 has none. Only row 0 gets a foreground colour.
    addReader(u"一班"_s, u"甲"_s, u"1"_s, u"A1|"_s, u"2016年3月10日|"_s, u"书|"_s);
    addReader(u"一班"_s, u"乙"_s, u"2"_s, u"A2|"_s, u"2016年3月20日|"_s, u"书|"_s);
    addReader(u"一班"_s, u"丙"_s, u"3"_s);
    page->fillReaderList();
    const QAbstractItemModel *model = list(readers)->model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_TRUE(model->index(0, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(model->index(1, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(model->index(2, 0).data(Qt::ForegroundRole).isValid());
    // The mark follows the reader when the search box narrows the list.
    type(u"编辑框_查找读者"_s, u"甲"_s);
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_TRUE(model->index(0, 0).data(Qt::ForegroundRole).isValid());
}

TEST_F(ReadersPageTest, AddRefillsAndKeepsTheBoxes)
{
    page->fillReaderList();
    EXPECT_EQ(label(u"透明标签_当前读者数量"_s)->text(), u"当前读者数量：0个"_s);
    type(u"编辑框_班别"_s, u"三班"_s);
    type(u"编辑框_姓名"_s, u"丙"_s);
    type(u"编辑框_借书证号_添加"_s, u"201409003"_s);
    click(u"按钮_添加读者"_s);
    // The second add uses the same card, so it is refused with a notice naming it. The list keeps
    // one row and the boxes keep their texts.
    click(u"按钮_添加读者"_s);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"已读者人使用以下借书证号：201409003"_s});
    EXPECT_EQ(rowTexts(readers, 2), QStringList{u"丙"_s});
    EXPECT_EQ(edit(u"编辑框_姓名"_s)->text(), u"丙"_s);

    // The list keeps its rows until it is refilled.
    addReader(u"四班"_s, u"丁"_s, u"4"_s);
    EXPECT_EQ(rowTexts(readers, 2).size(), 1);
    click(u"按钮_刷新"_s);
    EXPECT_EQ(rowTexts(readers, 2), (QStringList{u"丙"_s, u"丁"_s}));
}

TEST_F(ReadersPageTest, ImportAndExportThroughTheirBoxes)
{
    const QString sheet = folder.file(u"readers.xls"_s);
    test::writeWorkbook(sheet, u"Sheet1"_s, {u"班别"_s, u"姓名"_s, u"借书证号"_s},
                        {{u"一班"_s, u"甲"_s, u"1"_s}, {u"一班"_s, u"乙"_s, u"2"_s}});
    // With no file chosen, import only shows a notice. From the next line on, every notice also
    // checks that the import button is disabled while it shows.
    click(u"按钮导入读者"_s);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"未指定读者信息文件"_s});
    expectDisabledDuringNotices(u"按钮导入读者"_s);

    dialogs.clear();
    dialogs.answerFileChoices({sheet});
    // The scripted file choice answers an Open-mode dialog, and the chosen path lands in the path
    // box.
    click(u"按钮选择读者信息文件"_s);
    EXPECT_EQ(dialogs.shown().at(0).mode, FileChoiceMode::Open);
    EXPECT_EQ(edit(u"编辑框读者信息文件路径"_s)->text(), sheet);
    click(u"按钮导入读者"_s);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"共导入 2 个读者信息"_s});
    EXPECT_EQ(rowTexts(readers, 2), (QStringList{u"甲"_s, u"乙"_s}));

    // Drops the disabled-button check before the export notices.
    dialogs.onNotice({});
    dialogs.clear();
    const QString out = folder.file(u"out.xls"_s);
    dialogs.answerFileChoices({out});
    click(u"按钮_导出读者数据"_s);
    EXPECT_EQ(edit(u"编辑框_读者数据文件名"_s)->text(), out);
    // The status shows rows written over rows to write.
    EXPECT_EQ(label(u"标签_读者导出状态"_s)->text(), u"2/2"_s);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"导出读者数据成功！"_s});
    EXPECT_EQ(test::readWorkbook(out, u"Sheet1"_s, u"借书证号"_s, {u"姓名"_s}),
              (QList<QStringList>{{u"甲"_s}, {u"乙"_s}}));
}

TEST_F(ReadersPageTest, SearchBoxFiltersAsTypedAndSelectionFollowsTheShownRows)
{
    addReader(u"一班"_s, u"甲"_s, u"201409001"_s);
    addReader(u"二班"_s, u"乙"_s, u"201409002"_s, u"A1|"_s, u"d|"_s, u"t|"_s);
    addReader(u"二班"_s, u"丙"_s, u"X3"_s);
    page->fillReaderList();

    type(u"编辑框_查找读者"_s, u"二班"_s);
    EXPECT_EQ(rowTexts(readers, 2), (QStringList{u"乙"_s, u"丙"_s}));
    EXPECT_EQ(rowTexts(readers, 0), (QStringList{u"2"_s, u"3"_s})); // list numbers kept
    // The count is of the register, not of the rows shown.
    EXPECT_EQ(label(u"透明标签_当前读者数量"_s)->text(), u"当前读者数量：3个"_s);

    // A lower-case x finds the card X3. Row 0 of the shown rows maps to 丙, not to row 0 of the
    // register.
    type(u"编辑框_查找读者"_s, u"x"_s);
    ASSERT_EQ(rowTexts(readers, 2), QStringList{u"丙"_s});
    selectRow(readers, 0);
    EXPECT_EQ(edit(u"编辑框_姓名"_s)->text(), u"丙"_s);
    EXPECT_EQ(edit(u"编辑框_转到借书证号"_s)->text(), u"X3"_s);

    // A refill (after an addition, a deletion, 刷新) keeps the search.
    addReader(u"三班"_s, u"丁"_s, u"X4"_s);
    // After the refill the search still holds, while the count rises to 4 with the register.
    click(u"按钮_刷新"_s);
    EXPECT_EQ(rowTexts(readers, 2), (QStringList{u"丙"_s, u"丁"_s}));
    EXPECT_EQ(label(u"透明标签_当前读者数量"_s)->text(), u"当前读者数量：4个"_s);

    type(u"编辑框_查找读者"_s, u""_s);
    EXPECT_EQ(rowTexts(readers, 2).size(), 4);
}

TEST_F(ReadersPageTest, EditTheSelectedReaderAndNarrowByClass)
{
    addReader(u"初一(1)班"_s, u"张三"_s, u"1"_s);
    addReader(u"初一(2)班"_s, u"李四"_s, u"2"_s, u"A1|"_s, u"d|"_s, u"t|"_s);
    addReader(u"初一(1)班"_s, u"张四"_s, u"3"_s);
    page->fillReaderList();

    auto *byClass = test::control<QComboBox>(page.get(), u"下拉框_班别筛选"_s);
    // The filter holds one entry for every class plus one for all, and each entry carries its
    // class as item data.
    EXPECT_EQ(byClass->count(), 3); // every class, and the two
    byClass->setCurrentIndex(byClass->findData(u"初一(1)班"_s));
    EXPECT_EQ(rowTexts(readers, 2), (QStringList{u"张三"_s, u"张四"_s}));
    type(u"编辑框_查找读者"_s, u"四"_s);
    EXPECT_EQ(rowTexts(readers, 2), QStringList{u"张四"_s});

    selectRow(readers, 0);
    type(u"编辑框_班别"_s, u"初一(2)班"_s);
    type(u"编辑框_借书证号_添加"_s, u"33"_s);
    dialogs.answerConfirmations({true});
    // The card number changes, so a confirmation giving the old and the new number comes first.
    click(u"按钮_修改读者"_s);
    EXPECT_EQ(dialogs.shown().at(0).text, u"确定要把借书证号 3 改为 33 吗？"_s);
    EXPECT_TRUE(dialogs.noticeTexts().at(0).startsWith(u"已修改读者信息"_s));
    // A stored row is class|name|card, followed by the three loan strings, which are 0 when empty.
    EXPECT_EQ(tableRows(kReaderTable).at(2), u"初一(2)班|张四|33|0|0|0"_s);
    // The list follows; the class filter still holds its class.
    EXPECT_EQ(byClass->currentData().toString(), u"初一(1)班"_s);
    type(u"编辑框_查找读者"_s, {});
    // 张四 moved to 初一(2)班, so under the unchanged 初一(1)班 filter only 张三 remains.
    EXPECT_EQ(rowTexts(readers, 2), QStringList{u"张三"_s});

    // A reader with a book keeps the card number.
    dialogs.clear();
    byClass->setCurrentIndex(0);
    // Row 1 of the full list is 李四, who holds A1. That is why the card change is refused and the
    // stored card stays 2.
    selectRow(readers, 1);
    type(u"编辑框_借书证号_添加"_s, u"22"_s);
    dialogs.answerConfirmations({true});
    click(u"按钮_修改读者"_s);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"该读者有图书未还，不能更改借书证号！"_s});
    EXPECT_EQ(tableRows(kReaderTable).at(1).section(u'|', 2, 2), u"2"_s);
}

// The form shows the record as it is now: a class changed under it (the new
// school year, an import, another program) is never written back.
TEST_F(ReadersPageTest, AFormShownBeforeAChangeNeverWritesTheOldRecordBack)
{
    addReader(u"五年级1班"_s, u"甲"_s, u"1"_s);
    addReader(u"五年级1班"_s, u"乙"_s, u"2"_s);
    page->fillReaderList();
    selectRow(readers, 0);
    ASSERT_EQ(edit(u"编辑框_班别"_s)->text(), u"五年级1班"_s);

    // The list is read again after the change: the untouched form follows.
    ASSERT_TRUE(database.execute(u"update 读者数据 set 班别='六年级1班'"_s));
    // The form was not touched, so the refill reloads it from the changed record.
    page->fillReaderList();
    EXPECT_EQ(edit(u"编辑框_班别"_s)->text(), u"六年级1班"_s);
    EXPECT_EQ(edit(u"编辑框_借书证号_添加"_s)->text(), u"1"_s);

    // A name corrected in a form the change has not reached yet: refused,
    // nothing written, and the form shows the record as it is now.
    selectRow(readers, 1);
    type(u"编辑框_姓名"_s, u"乙乙"_s);
    ASSERT_TRUE(database.execute(u"update 读者数据 set 班别='毕业' where 借书证号='2'"_s));
    // The record changed after the form was filled, so the edit is refused, nothing is written and
    // the form shows the current record.
    click(u"按钮_修改读者"_s);
    EXPECT_EQ(
        dialogs.noticeTexts(),
        QStringList{u"该读者的信息已改变（现为 毕业 乙），未修改。请核对现在的信息后再修改"_s});
    EXPECT_EQ(tableRows(kReaderTable).at(1), u"毕业|乙|2|0|0|0"_s);
    EXPECT_EQ(edit(u"编辑框_班别"_s)->text(), u"毕业"_s);
    EXPECT_EQ(edit(u"编辑框_姓名"_s)->text(), u"乙"_s);

    // Once seen, the correction goes through.
    type(u"编辑框_姓名"_s, u"乙乙"_s);
    // The form now matches the record, so the same correction is written.
    click(u"按钮_修改读者"_s);
    EXPECT_EQ(tableRows(kReaderTable).at(1), u"毕业|乙乙|2|0|0|0"_s);
}

TEST_F(ReadersPageTest, TheNewSchoolYearRenamesThenOffersToDeleteGraduates)
{
    // Suggestions: 五年级1班 goes up a year, 六年级1班 becomes 毕业, and 教师 is overridden by hand in the
    // dialog.
    addReader(u"五年级1班"_s, u"甲"_s, u"1"_s);
    addReader(u"六年级1班"_s, u"乙"_s, u"2"_s);
    addReader(u"六年级1班"_s, u"丙"_s, u"3"_s, u"A1|"_s, u"d|"_s, u"t|"_s);
    addReader(u"教师"_s, u"丁"_s, u"4"_s);
    page->fillReaderList();

    // The dialog: the suggestion for 教师 changed by hand, then applied.
    QTimer::singleShot(0, page.get(), [] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto *table = dialog->findChild<QTableWidget *>(u"表格_班别升级"_s);
        // There is one row per class, with the suggestion in column 1 and the count of books out
        // in column 3.
        ASSERT_EQ(table->rowCount(), 3);
        EXPECT_EQ(table->item(0, 1)->text(), u"六年级1班"_s);
        EXPECT_EQ(table->item(1, 1)->text(), u"毕业"_s);
        EXPECT_EQ(table->item(1, 3)->text(), u"1"_s); // books out
        table->item(2, 1)->setText(u"教职工"_s);
        dialog->accept();
    });
    // Answers yes to deleting the graduates without books, so 乙 goes and 丙, who holds A1, stays.
    dialogs.answerConfirmations({true});
    click(u"按钮_新学年"_s);
    ASSERT_EQ(dialogs.shown().size(), 3);
    EXPECT_TRUE(dialogs.shown().at(0).text.startsWith(u"新学年：已更改 3 个班别（4 名读者）"_s));
    EXPECT_EQ(
        dialogs.shown().at(1).text,
        u"有 1 名毕业读者没有未还图书，要删除他们吗？\n另有 1 名毕业读者仍有图书未还，无论如何都会保留。"_s);
    EXPECT_TRUE(dialogs.shown().at(2).text.startsWith(u"已删除 1 名毕业读者。"_s));
    EXPECT_EQ(rowTexts(readers, 1), (QStringList{u"六年级1班"_s, u"毕业"_s, u"教职工"_s}));
    EXPECT_EQ(label(u"透明标签_当前读者数量"_s)->text(), u"当前读者数量：3个"_s);
}

} // namespace
