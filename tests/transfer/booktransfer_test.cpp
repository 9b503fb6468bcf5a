/*
 * Tests for importing books from a workbook and exporting them to one, driving importBooks and
 * exportBooks with the fixture's session, scripted dialogs and clock, while a RecordingStatus
 * keeps every status text and path. The import tests check which rows are stored or skipped (with
 * their sheet rows and reasons), the single question asked when book numbers already exist, the
 * backup made first, and the refusals that come before any backup. The export tests check the file
 * written, the progress shown, and that no failure is reported as success.
 */
#include "maintenance/backups.h"
#include "store/bookstable.h"
#include "store/recordset.h"
#include "store/schema.h"
#include "support/transferfixture.h"
#include "transfer/bookimport.h"
#include "transfer/exports.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;
using test::readWorkbook;
using test::writeWorkbook;

namespace {

class BookTransferTest : public test::LibraryFixture
{
protected:
    QString workbook(const QString &name) const { return folder.file(name); }
    // Steps the clock, then returns only the count stored, dropping the report's result and
    // skipped rows.
    int import(const QString &path)
    {
        clock.advanceSeconds(1); // a backup of its own each time
        return importBooks(session, dialogs, clock, path, status).imported;
    }

    // Shared by every call in one test, so checks read the whole list or use constLast.
    test::RecordingStatus status;
};

TEST_F(BookTransferTest, ImportsEveryRowWithABookNumberAfterABackup)
{
    // The four data rows are sheet rows 2 to 5. The third has an empty book number, the second and
    // fourth are shorter than the headings, and the fourth's barcode holds a quote.
    writeWorkbook(workbook(u"books.xls"_s), u"Sheet1"_s,
                  {u"书名"_s, u"图书编号"_s, u"单价"_s, u"条形码"_s},
                  {{u"红楼梦"_s, u"A00001"_s, u"15.00元"_s, u"9787020002207"_s},
                   {u"西游记"_s, u"A00002"_s},
                   {u"没有编号"_s, u""_s, u"1"_s},
                   {u"水浒传"_s, u"A00004"_s, u""_s, u"O'Brien"_s}});
    // Advanced by hand because importBooks is called directly here, to see its whole report.
    clock.advanceSeconds(1);
    const ImportReport first =
        importBooks(session, dialogs, clock, workbook(u"books.xls"_s), status);
    // Stored rows are compared as the table's 16 columns joined with |, barcode first and book
    // number second, so 15.00元 lands in the thirteenth field.
    EXPECT_EQ(first.imported, 3);
    // No question first: numbers already in the catalogue are found row by row.
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // A skipped row carries its sheet row (4, since row 1 holds the headings), the number read (a
    // null string when empty) and the reason.
    EXPECT_EQ(first.skipped, (QList<SkippedRow>{{4, QString(), u"没有图书编号"_s}}));
    EXPECT_EQ(listBackups(folder.path()).size(), 1);
    // The elapsed time is 0 seconds because the test clock does not move during the import.
    EXPECT_EQ(status.statuses,
              (QStringList{u"开始连接数据库..."_s, u"正在查询图书编号不为空的内容"_s, u"查询结束"_s,
                           u"开始事务"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"事务结束"_s,
                           u"导入图书数据结束，耗时 0 秒"_s}));
    // A sheet without most columns imports them empty, in the table's order.
    EXPECT_EQ(
        tableRows(kBookTable),
        (QStringList{u"9787020002207|A00001||||红楼梦|||||||15.00元|||"_s,
                     u"|A00002||||西游记||||||||||"_s, u"O'Brien|A00004||||水浒传||||||||||"_s}));

    // The same workbook again: asked once for the whole file; told to
    // import anyway, every book is stored twice.
    dialogs.clear();
    // Choice 1 is the answer that imports anyway. With no answer scripted, as further below, the
    // rows whose numbers exist are skipped.
    dialogs.answerChoices({1});
    EXPECT_EQ(import(workbook(u"books.xls"_s)), 3);
    EXPECT_EQ(tableRows(kBookTable).size(), 6);
    ASSERT_EQ(dialogs.shown().size(), 1);
    // The question names the first clash found, row 2 with A00001, even though three rows clash.
    EXPECT_TRUE(dialogs.shown().at(0).text.startsWith(
        u"文件中有图书编号已存在的图书（第 2 行：A00001）"_s));

    // By default such rows are skipped, each listed with its reason, and
    // the import still ends as one (nothing else was in the file).
    dialogs.clear();
    clock.advanceSeconds(1);
    const ImportReport again =
        importBooks(session, dialogs, clock, workbook(u"books.xls"_s), status);
    // Every row was skipped rather than failed, so the result stays Imported with nothing stored.
    EXPECT_EQ(again.result, ImportResult::Imported);
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(again.skipped,
              (QList<SkippedRow>{{2, u"A00001"_s, u"图书编号已存在"_s},
                                 {3, u"A00002"_s, u"图书编号已存在"_s},
                                 {4, QString(), u"没有图书编号"_s},
                                 {5, u"A00004"_s, u"图书编号已存在"_s}}));
    // Six rows: three from the first import and three duplicates from the second.
    EXPECT_EQ(tableRows(kBookTable).size(), 6);
}

// "0" is the marker of a returned book: a book numbered so could be lent and
// never found again.
TEST_F(BookTransferTest, ABookNumberedZeroIsLeftOutAndListed)
{
    writeWorkbook(workbook(u"zero.xls"_s), u"Sheet1"_s, {u"书名"_s, u"图书编号"_s},
                  {{u"红楼梦"_s, u"A00001"_s}, {u"零号"_s, u"0"_s}});
    const ImportReport report =
        importBooks(session, dialogs, clock, workbook(u"zero.xls"_s), status);
    EXPECT_EQ(report.imported, 1);
    // The zero-numbered book is sheet row 3 and has its own reason, while the row before it is
    // stored.
    EXPECT_EQ(report.skipped, (QList<SkippedRow>{{3, u"0"_s, u"图书编号不能为“0”！"_s}}));
    EXPECT_EQ(tableRows(kBookTable), QStringList{u"|A00001||||红楼梦||||||||||"_s});
}

TEST_F(BookTransferTest, NumbersAndDatesArriveAsTheirTexts)
{
    EXPECT_EQ(import(QStringLiteral(TEST_DATA_DIR "/xlwt_books.xls")), 3);
    // Reads the stored texts straight from the database; close releases the query before the test
    // ends.
    RecordSet records(database);
    ASSERT_TRUE(records.query(u"select * from 图书数据"_s));
    QStringList seen;
    while (records.step()) {
        seen << records.readColumn(u"图书编号"_s) + u' ' + records.readColumn(u"页数"_s) + u' '
                + records.readColumn(u"单价"_s) + u' ' + records.readColumn(u"条形码"_s) + u' '
                + records.readColumn(u"入库时间"_s);
    }
    records.close();
    // Each line is number, pages, price, barcode and date joined by spaces, so empty columns leave
    // spaces side by side.
    EXPECT_EQ(seen,
              (QStringList{u"A00001 169 15 9787020002207 2016年3月21日"_s, u"A00002 9.5   "_s,
                           u"12345  -0.25  "_s}));
}

// Teachers rename files: the content decides how a workbook is read, and the
// librarian is told once when its name says otherwise.
TEST_F(BookTransferTest, AMisnamedWorkbookImportsByItsContentWithOneNote)
{
    const struct
    {
        QString fixture;
        QString copiedAs;
        QString note;
    } cases[] = {
        {u"xls_renamed.xlsx"_s, u"a.XLSX"_s,
         u"文件扩展名与内容不符：按 Excel 97-2003（.xls）格式读取"_s},
        {u"openpyxl_books.xlsx"_s, u"b.xls"_s,
         u"文件扩展名与内容不符：按 Excel 2007 及以上（.xlsx）格式读取"_s},
        {u"openpyxl_books.xlsx"_s, u"c.xlsx"_s, {}},
        {u"xlwt_books.xls"_s, u"d.dat"_s, {}}, // a name of neither format says nothing
    };
    // A.XLSX shows that the extension check ignores case. The note appears only when the extension
    // names the other format.
    for (const auto &[fixture, copiedAs, note] : cases) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/") + fixture, workbook(copiedAs)));
        // Each file on its own: numbers already there would be skipped.
        ASSERT_TRUE(BooksTable(database).clear());
        dialogs.clear();
        EXPECT_EQ(import(workbook(copiedAs)), 3) << copiedAs.toStdString();
        // Only extension notices are compared, so any other notice an import shows does not matter
        // here.
        const QStringList notes = dialogs.noticeTexts().filter(u"文件扩展名"_s);
        EXPECT_EQ(notes, note.isEmpty() ? QStringList{} : QStringList{note})
            << copiedAs.toStdString();
    }
}

TEST_F(BookTransferTest, StopsCleanlyBeforeAnythingIsImported)
{
    // other.xls has no Sheet1 and nonumber.xls has no 图书编号 column. Both connect but fail the
    // query, which is tested at the end.
    writeWorkbook(workbook(u"other.xls"_s), u"图书"_s, {u"图书编号"_s}, {{u"A1"_s}});
    writeWorkbook(workbook(u"nonumber.xls"_s), u"Sheet1"_s, {u"书名"_s}, {{u"书"_s}});

    // An empty path is refused before connecting, without a backup.
    EXPECT_EQ(importBooks(session, dialogs, clock, {}, status).imported, 0);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"未选择文件"_s});

    EXPECT_TRUE(listBackups(folder.path()).isEmpty());

    // A path that names no file, or a file that is no workbook it can read,
    // is told apart, and no backup is made for it.
    ASSERT_TRUE(test::writeFileBytes(workbook(u"text.xls"_s), "not a workbook"));
    // Each file starts with its format's signature (zip, or compound file) and then stops, so it
    // passes the format check and fails while being read.
    ASSERT_TRUE(test::writeFileBytes(workbook(u"zip.xlsx"_s), "PK\x03\x04 cut short"));
    ASSERT_TRUE(test::writeFileBytes(workbook(u"cfb.xls"_s), "\xD0\xCF\x11\xE0 cut short"));
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"folder.xls"_s));
    // A named pipe exists but is not a regular file, so, like the folder, it is refused as
    // NotAFile.
    ASSERT_EQ(::mkfifo(QFile::encodeName(workbook(u"pipe.xls"_s)).constData(), 0600), 0);
    const QString failed = u"数据库连接失败！\n"_s;
    const struct
    {
        QString name;
        QString text;
        ImportResult result;
    } refused[] = {
        {u"missing.xls"_s, u"文件不存在："_s, ImportResult::NotAFile},
        {u"folder.xls"_s, u"不是文件："_s, ImportResult::NotAFile},
        {u"pipe.xls"_s, u"不是文件："_s, ImportResult::NotAFile},
        {u"text.xls"_s, failed + u"文件不是 Excel 工作簿（.xls 或 .xlsx）："_s,
         ImportResult::NotConnected},
        {u"zip.xlsx"_s, failed + u"工作簿已损坏，或其中一部分超出可读取的大小："_s,
         ImportResult::NotConnected},
        {u"cfb.xls"_s, failed + u"工作簿已损坏，或其中一部分超出可读取的大小："_s,
         ImportResult::NotConnected},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name.toStdString());
        dialogs.clear();
        const ImportReport report = importBooks(session, dialogs, clock, workbook(c.name), status);
        EXPECT_EQ(report.result, c.result);
        EXPECT_EQ(dialogs.noticeTexts(), QStringList{c.text + workbook(c.name)});
        const bool connectionFailed = c.result == ImportResult::NotConnected;
        // Path problems are warnings titled 提示. A file that exists but cannot be read as a
        // workbook is an error titled 信息：, prefixed with the connection-failure line. In every
        // case the last status is the connect message.
        EXPECT_EQ(dialogs.shown().constLast().icon,
                  connectionFailed ? MessageIcon::Error : MessageIcon::Warning);
        EXPECT_EQ(dialogs.shown().constLast().title, connectionFailed ? u"信息："_s : u"提示"_s);
        EXPECT_EQ(status.statuses.constLast(), u"开始连接数据库..."_s);
    }

    // Here the connection works but the query fails. The backup check after the loop shows that a
    // failed query still leaves no backup.
    for (const QString &name : {u"other.xls"_s, u"nonumber.xls"_s}) {
        dialogs.clear();
        EXPECT_EQ(import(workbook(name)), 0);
        EXPECT_EQ(dialogs.shown().constLast().text, u"查询失败!"_s);
        EXPECT_EQ(status.statuses.constLast(), u"查询结束"_s);
    }
    EXPECT_TRUE(listBackups(folder.path()).isEmpty());
    EXPECT_TRUE(tableRows(kBookTable).isEmpty());
}

TEST_F(BookTransferTest, AFailedCommitIsReportedAsNothingImported)
{
    writeWorkbook(workbook(u"books.xls"_s), u"Sheet1"_s, {u"图书编号"_s}, {{u"A1"_s}, {u"A2"_s}});
    // The inserts run but the commit after them fails. The import must report zero and leave no
    // open transaction and no stored row.
    failCommitsAfterInsert(kBookTable);
    EXPECT_EQ(import(workbook(u"books.xls"_s)), 0);
    EXPECT_EQ(dialogs.shown().constLast().text,
              u"导入失败，图书数据未能保存，没有导入任何图书！"_s);
    // The closing status of a good import must not be the last one shown.
    EXPECT_NE(status.statuses.constLast(), u"导入图书数据结束，耗时 0 秒"_s);
    EXPECT_FALSE(database.inTransaction());
    EXPECT_TRUE(tableRows(kBookTable).isEmpty());
}

TEST_F(BookTransferTest, AnImportThatCouldStoreNoRowIsAFailure)
{
    // Every insert refused, as by a database file that cannot be written.
    writeWorkbook(workbook(u"books.xls"_s), u"Sheet1"_s, {u"图书编号"_s}, {{u"A1"_s}, {u"A2"_s}});
    // The report, the notice and the last status all say that nothing was imported, and the
    // transaction is not left open.
    failWrites(u"INSERT"_s, u"图书数据"_s);
    EXPECT_EQ(import(workbook(u"books.xls"_s)), 0);
    EXPECT_EQ(dialogs.noticeTexts(),
              QStringList{u"导入失败，图书数据未能保存，没有导入任何图书！"_s});
    EXPECT_EQ(status.statuses.constLast(), u"导入失败，图书数据未能保存，没有导入任何图书！"_s);
    EXPECT_FALSE(database.inTransaction());

    // A sheet without rows is no failure: there was nothing to store.
    writeWorkbook(workbook(u"empty.xls"_s), u"Sheet1"_s, {u"图书编号"_s}, {});
    dialogs.clear();
    // An empty sheet ends with the usual closing status and no notice, unlike the failure above.
    EXPECT_EQ(import(workbook(u"empty.xls"_s)), 0);
    EXPECT_TRUE(dialogs.noticeTexts().isEmpty());
    EXPECT_EQ(status.statuses.constLast(), u"导入图书数据结束，耗时 0 秒"_s);
}

TEST_F(BookTransferTest, ExportReplacesTheFileAndShowsProgress)
{
    const QString path = workbook(u"export.xls"_s);
    // An older workbook with more rows is replaced completely.
    writeWorkbook(path, u"sheet1"_s, bookColumns(),
                  QList<QStringList>(5, QStringList(16, u"旧"_s)));
    addBook(u"A1"_s, u"红楼梦"_s, u"978"_s);
    addBook(u"A2"_s, u"O'Brien|,%"_s);
    // A title with a quote, | and other punctuation, and one with a character outside the Basic
    // Multilingual Plane (a surrogate pair in UTF-16), must arrive unchanged.
    addBook(u"A3"_s, u"𠮷"_s);

    dialogs.answerFileChoices({path});
    exportBooks(database, dialogs, status);
    EXPECT_EQ(status.paths, QStringList{path});
    // There is one progress status per book, as done/total, and the chosen path is shown once.
    EXPECT_EQ(status.statuses, (QStringList{u"1/3"_s, u"2/3"_s, u"3/3"_s}));
    EXPECT_EQ(dialogs.shown().constLast().text, u"导出图书数据成功！"_s);
    EXPECT_EQ(dialogs.shown().constLast().icon, MessageIcon::Information);
    EXPECT_EQ(dialogs.shown().at(0).mode, FileChoiceMode::Save);
    // The export's sheet is named Sheet1, though the old file's was sheet1. Index 5 is the title
    // column.
    const QList<QStringList> rows = readWorkbook(path, u"Sheet1"_s, u"图书编号"_s, bookColumns());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1][5], u"O'Brien|,%"_s);
    EXPECT_EQ(rows[2][5], u"𠮷"_s);
}

TEST_F(BookTransferTest, ExportThenImportGivesBackEveryBook)
{
    // Every one of the table's 16 columns is filled, so each is checked in both directions.
    const QStringList full = {u"9787020002207"_s,
                              u"A00001"_s,
                              u"I242.4"_s,
                              u"文学"_s,
                              u"1"_s,
                              u"红楼梦"_s,
                              u"曹雪芹"_s,
                              u"人民文学出版社"_s,
                              u"1606"_s,
                              u"32开"_s,
                              u"1996.12"_s,
                              u"3"_s,
                              u"59.70"_s,
                              u"文学书架一"_s,
                              u"2015年9月1日"_s,
                              u"0"_s};
    ASSERT_TRUE(
        database.execute(u"insert into 图书数据 values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s, full));
    // Quotes and -- in a number and a title must survive the export and import unchanged.
    addBook(u"A'2"_s, u"含有'引号\"和--"_s);
    const QStringList before = tableRows(kBookTable);
    // The name chosen decides the format written; the content, the one read.
    for (const QString &name : {u"roundtrip.xls"_s, u"roundtrip.XLSX"_s}) {
        const QString path = workbook(name);
        dialogs.answerFileChoices({path});
        EXPECT_EQ(exportBooks(database, dialogs, status), ExportResult::Exported);
        // The first two bytes show the format written: PK for a zip (.xlsx), D0 CF for a compound
        // file (.xls).
        EXPECT_EQ(test::readFileBytes(path).left(2), name.endsWith(u"XLSX"_s) ? "PK" : "\xd0\xcf");
        // The table is emptied first, so no number exists yet and both books come back.
        ASSERT_TRUE(database.deleteAllRows(kBookTable));
        EXPECT_EQ(import(path), 2) << name.toStdString();
        EXPECT_EQ(tableRows(kBookTable), before) << name.toStdString();
    }
}

TEST_F(BookTransferTest, ExportFailuresAreNeverReportedAsSuccess)
{
    dialogs.answerFileChoices({workbook(u"none.xls"_s)});
    exportBooks(database, dialogs, status);
    // With no books the export says so, yet the chosen file still exists and reading it finds no
    // rows.
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"没有图书数据可导出！"_s});
    EXPECT_EQ(readWorkbook(workbook(u"none.xls"_s), u"Sheet1"_s, u"图书编号"_s, {}).size(), 0);
    EXPECT_TRUE(QFile::exists(workbook(u"none.xls"_s)));

    // A template that cannot be written: a missing folder, a folder in the way.
    addBook(u"A1"_s, u"书"_s);
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"folder.xls"_s));
    dialogs.clear();
    // A path in a missing folder fails once writing starts, and is reported with the
    // connection-failure text.
    dialogs.answerFileChoices({workbook(u"no/such/folder/x.xls"_s)});
    exportBooks(database, dialogs, status);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"数据库连接失败！"_s});
    // A folder is no file to save to: said so when it is chosen.
    dialogs.clear();
    dialogs.answerFileChoices({workbook(u"folder.xls"_s)});
    exportBooks(database, dialogs, status);
    EXPECT_EQ(dialogs.noticeTexts(),
              QStringList{u"不是普通文件，不能写入："_s + workbook(u"folder.xls"_s)});

    dialogs.clear();
    // No file answer is scripted, so the save choice counts as cancelled.
    exportBooks(database, dialogs, status); // cancelled: nothing shown beyond the choice
    EXPECT_EQ(dialogs.shown().size(), 1);

    // With the table dropped, the query for all books fails, and its notice carries no icon.
    ASSERT_TRUE(database.execute(u"DROP TABLE 图书数据"_s));
    dialogs.clear();
    dialogs.answerFileChoices({workbook(u"query.xls"_s)});
    exportBooks(database, dialogs, status);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"查询全部图书失败"_s});
    EXPECT_EQ(dialogs.shown().constLast().icon, MessageIcon::None);
}

} // namespace
