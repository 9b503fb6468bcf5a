/*
 * Tests reader import and export end to end against a fixture library. importReaders reads a
 * workbook's Sheet1 by its heading names, stores readers it does not know yet, returns an
 * ImportReport of skipped rows and loans, and posts a summary through the recording dialogs.
 * exportReaders takes a path from the queued file choices, writes the workbook and reports
 * progress to status. The tests check the reasons rows are left out, that failed imports leave the
 * reader table as it was, that an export read back restores every field, and that imported loans
 * enter the lent and report tables.
 */
#include "store/schema.h"
#include "support/transferfixture.h"
#include "transfer/exports.h"
#include "transfer/readerimport.h"

using namespace Qt::Literals::StringLiterals;
using namespace songtao;
using test::readWorkbook;
using test::writeWorkbook;

namespace {

class ReaderTransferTest : public test::LibraryFixture
{
protected:
    test::RecordingStatus status;
};

TEST_F(ReaderTransferTest, ImportSkipsKnownCardsAndFillsEmptyLoanStrings)
{
    // Card 201409001 is already stored, so row 2 must be skipped and must not overwrite the old
    // name or class.
    addReader(u"一班"_s, u"旧名"_s, u"201409001"_s);
    const QString path = folder.file(u"readers.xls"_s);
    writeWorkbook(
        path, u"Sheet1"_s,
        {u"借书证号"_s, u"姓名"_s, u"班别"_s, u"图书编号串"_s, u"日期编号串"_s, u"书名串"_s},
        {{u"201409001"_s, u"新名"_s, u"二班"_s},
         {u"201409002"_s, u"乙"_s, u"二班"_s, u"A1|"_s, u"2016年3月21日|"_s, u"书|"_s},
         {u""_s, u"没有证号"_s},
         {u"201409003"_s, u"丙,丁"_s, u"三班"_s},
         {u"201409003"_s, u"重复"_s, u"三班"_s},
         {u"a201409002"_s, u"大小写"_s, u"三班"_s}});
    const ImportReport report = importReaders(database, dialogs, path);
    EXPECT_EQ(report.result, ImportResult::Imported);
    EXPECT_EQ(report.imported, 3);
    // Every row left out is listed with its sheet row, the one without a
    // card number too.
    EXPECT_EQ(report.skipped,
              (QList<SkippedRow>{{2, u"201409001"_s, u"借书证号已存在"_s},
                                 {4, QString(), u"没有借书证号"_s},
                                 {6, u"201409003"_s, u"借书证号在表中重复"_s}}));
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"共导入 3 个读者信息"_s});
    EXPECT_EQ(dialogs.shown().at(0).title, u"提示"_s);
    // Dumped reader rows are class|name|card followed by the book, date and title strings. The row
    // whose card starts with a letter "a" is a distinct card and is stored.
    EXPECT_EQ(
        tableRows(kReaderTable),
        (QStringList{u"一班|旧名|201409001|0|0|0"_s, u"二班|乙|201409002|A1||2016年3月21日||书|"_s,
                     u"三班|丙,丁|201409003|0|0|0"_s, u"三班|大小写|a201409002|0|0|0"_s}));

    // Everything known already: a count of 0.
    dialogs.clear();
    // The file is the same, so every card is now either known or repeated within the sheet.
    EXPECT_EQ(importReaders(database, dialogs, path).imported, 0);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"共导入 0 个读者信息"_s});
}

TEST_F(ReaderTransferTest, NumericCardNumbersMatchStoredTexts)
{
    // The LibreOffice fixture's SHEET1 holds card 201409001 as a number.
    addReader(u"一班"_s, u"甲"_s, u"201409001"_s);
    // The fixture's numeric cell must be compared as text, so card 201409001 matches the stored
    // reader and only 201409002 is imported.
    EXPECT_EQ(
        importReaders(database, dialogs, QStringLiteral(TEST_DATA_DIR "/lo_books.xls")).imported,
        1);
    EXPECT_EQ(tableRows(kReaderTable).constLast(), u"|'|201409002|0|0|0"_s);
}

TEST_F(ReaderTransferTest, ImportFailuresLeaveTheTableAlone)
{
    // other.xls holds its data on a sheet named 读者 rather than Sheet1, so its import finds nothing
    // to read.
    writeWorkbook(folder.file(u"other.xls"_s), u"读者"_s, {u"借书证号"_s}, {{u"1"_s}});
    EXPECT_EQ(importReaders(database, dialogs, folder.file(u"missing.xls"_s)).result,
              ImportResult::NotAFile);
    EXPECT_EQ(importReaders(database, dialogs, folder.file(u"other.xls"_s)).imported, 0);
    // A missing file and an unreadable sheet each give one notice, in the order they were tried.
    EXPECT_EQ(dialogs.noticeTexts(),
              (QStringList{u"文件不存在："_s + folder.file(u"missing.xls"_s), u"查询失败!"_s}));

    writeWorkbook(folder.file(u"ok.xls"_s), u"Sheet1"_s, {u"借书证号"_s}, {{u"1"_s}, {u"2"_s}});
    // With the commit failing after the insert, nothing may stay stored and no transaction may
    // stay open.
    failCommitsAfterInsert(kReaderTable);
    dialogs.clear();
    EXPECT_EQ(importReaders(database, dialogs, folder.file(u"ok.xls"_s)).imported, 0);
    EXPECT_EQ(dialogs.noticeTexts(),
              QStringList{u"导入失败，读者数据未能保存，没有导入任何读者！"_s});
    EXPECT_FALSE(database.inTransaction());
    EXPECT_TRUE(tableRows(kReaderTable).isEmpty());
}

TEST_F(ReaderTransferTest, ExportThenImportGivesBackEveryReader)
{
    // This reader has two loans, with two entries in each of the book, date and title strings.
    addReader(u"一班"_s, u"甲"_s, u"1"_s, u"A1|B2|"_s, u"2016年3月21日|2016年3月22日|"_s,
              u"红楼梦|西游记|"_s);
    // The name holds a character outside the BMP, and the next name holds an apostrophe; both must
    // survive the round trip.
    addReader(u"二班"_s, u"𠮷田"_s, u"2"_s);
    addReader(u"三班"_s, u"O'Neil"_s, u"3"_s);
    const QStringList before = tableRows(kReaderTable);
    const QString path = folder.file(u"readers.xls"_s);
    dialogs.answerFileChoices({path});
    exportReaders(database, dialogs, status);
    EXPECT_EQ(status.paths, QStringList{path});
    // Progress is reported once per reader as done/total.
    EXPECT_EQ(status.statuses, (QStringList{u"1/3"_s, u"2/3"_s, u"3/3"_s}));
    EXPECT_EQ(dialogs.shown().constLast().text, u"导出读者数据成功！"_s);

    // Emptying the table before the import lets it compare every stored field with before.
    ASSERT_TRUE(database.deleteAllRows(kReaderTable));
    EXPECT_EQ(importReaders(database, dialogs, path).imported, 3);
    EXPECT_EQ(tableRows(kReaderTable), before);
}

TEST_F(ReaderTransferTest, ExportWithoutReadersLeavesTheBareTemplate)
{
    const QString path = folder.file(u"empty.xls"_s);
    dialogs.answerFileChoices({path});
    // With no readers, the chosen file still gets the template with its headings, but no data
    // rows.
    exportReaders(database, dialogs, status);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"没有读者数据可导出！"_s});
    EXPECT_EQ(dialogs.shown().constLast().icon, MessageIcon::Information);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(readWorkbook(path, u"Sheet1"_s, u"借书证号"_s, {}).isEmpty());
}

} // namespace

namespace {

// Imported loans are lending's too: each book becomes lent to its reader,
// and a book that is out already, or that an earlier row holds, stays with
// its first holder and is listed.
TEST_F(ReaderTransferTest, ImportedLoansAreKnownToLendingAndNeverLentTwice)
{
    // A1 already appears in the lent table under 201409001. A4's entry names card '0'.
    addReader(u"一班"_s, u"甲"_s, u"201409001"_s, u"A1|"_s, u"2016年3月1日|"_s, u"书一|"_s);
    ASSERT_TRUE(database.execute(u"insert into 借出数据 values('A1','201409001')"_s));
    ASSERT_TRUE(database.execute(u"insert into 借出数据 values('A4','0')"_s));
    const QString path = folder.file(u"loans.xls"_s);
    writeWorkbook(
        path, u"Sheet1"_s,
        {u"借书证号"_s, u"姓名"_s, u"班别"_s, u"图书编号串"_s, u"日期编号串"_s, u"书名串"_s},
        {{u"201409002"_s, u"乙"_s, u"二班"_s, u"A1|A2|A4|"_s, u"2016年3月5日|2016年3月6日|x|"_s,
          u"书一|书二|书四|"_s},
         {u"201409003"_s, u"丙"_s, u"三班"_s, u"A2|A3|"_s, u"2016年3月7日|2016年3月8日|"_s,
          u"书二|书三|"_s},
         {u"0"_s, u"零"_s, u"三班"_s}});
    const ImportReport report = importReaders(database, dialogs, path);
    EXPECT_EQ(report.imported, 2);
    // Card "0" is refused as a key, so that row and its reader are left out.
    EXPECT_EQ(report.skipped, (QList<SkippedRow>{{4, u"0"_s, u"借书证号不能为“0”！"_s}}));
    // SkippedLoan records the sheet row, the card, the book and the reason. A1 is held by a stored
    // loan; A2 is held by row 2, which came earlier.
    EXPECT_EQ(
        report.skippedLoans,
        (QList<SkippedLoan>{
            {2, u"201409002"_s, u"A1"_s, u"该图书已借出（借书证号 201409001）"_s},
            {3, u"201409003"_s, u"A2"_s, u"该图书已借给表中前面的读者（借书证号 201409002）"_s}}));
    EXPECT_EQ(
        dialogs.noticeTexts(),
        QStringList{u"共导入 2 个读者信息\n以下 2 项借阅未随读者导入（借书证号 图书编号 原因）：\n"
                    u"201409002 A1 该图书已借出（借书证号 201409001）\n"
                    u"201409003 A2 该图书已借给表中前面的读者（借书证号 201409002）"_s});
    // Each reader keeps only the loans it got, and every one of its three strings drops the
    // entries of the lost book.
    EXPECT_EQ(tableRows(kReaderTable),
              (QStringList{u"一班|甲|201409001|A1||2016年3月1日||书一|"_s,
                           u"二班|乙|201409002|A2|A4||2016年3月6日|x||书二|书四|"_s,
                           u"三班|丙|201409003|A3||2016年3月8日||书三|"_s}));
    // A4 had been lent and returned: its row names the new holder.
    EXPECT_EQ(
        tableRows(kLentTable),
        (QStringList{u"A1|201409001"_s, u"A4|201409002"_s, u"A2|201409002"_s, u"A3|201409003"_s}));
    // A report row for each loan whose date reads as one ("x" does not).
    EXPECT_EQ(tableRows(kReportTable),
              (QStringList{u"2016|A2|书二|二班 乙|2016年3月6日|"_s,
                           u"2016|A3|书三|三班 丙|2016年3月8日|"_s}));
}

} // namespace
