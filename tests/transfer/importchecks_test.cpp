// What an import refuses before it writes: keys that are not clean, cells
// longer than any column holds, and a workbook that would swell the file.
#include "store/bookstable.h"
#include "store/schema.h"
#include "support/transferfixture.h"
#include "transfer/bookimport.h"
#include "transfer/readerimport.h"

using namespace Qt::Literals::StringLiterals;
using namespace songtao;
using test::writeWorkbook;

// Gives gtest a readable form of a SkippedRow for its failure messages: the sheet row, key and
// reason, separated by single spaces, with both texts converted to std::string.
void PrintTo(const SkippedRow &row, std::ostream *out)
{
    *out << row.sheetRow << ' ' << row.key.toStdString() << ' ' << row.reason.toStdString();
}

namespace {

// A lone high surrogate: no character at all, and GBK has no bytes for it.
const QString kLoneSurrogate = QString(QChar(char16_t(0xD800)));

// Adds a recording status sink to the library fixture, which supplies the folder, session,
// dialogs, clock and database that importBooks uses.
class ImportChecks : public test::LibraryFixture
{
protected:
    // Writes rows under the book headings into books.xls and imports that file. Each call
    // overwrites the same file. large decides whether an oversized import asks through dialogs or
    // is refused at once.
    ImportReport importBookSheet(const QList<QStringList> &rows, LargeImport large)
    {
        const QString path = folder.file(u"books.xls"_s);
        writeWorkbook(path, u"Sheet1"_s, bookColumns(), rows);
        return importBooks(session, dialogs, clock, path, status, large);
    }

    test::RecordingStatus status;
};

// Builds a row as wide as bookColumns with every cell empty except the book number and the title.
// fieldIndex places them, so the row follows any change in column order.
QStringList bookRow(const QString &bookNumber, const QString &title = u"书"_s)
{
    QStringList row(bookColumns().size());
    row[fieldIndex(BookField::BookNumber)] = bookNumber;
    row[fieldIndex(BookField::Title)] = title;
    return row;
}

// The ISBN-10 weights 10 down to 2 over 753274862 sum to 269, and 269 mod 11 is 5, so the check
// digit must be 11 - 5 = 6. A2's 7 is wrong and its row is listed, while A4 is stored compact as
// 7532748626. The 13-digit barcode loses its hyphens, and 0012345, which is no ISBN length, is
// kept as written.
TEST_F(ImportChecks, BookRowsWithAWrongIsbnCheckDigitAreListedAndIsbnsStoredCompact)
{
    const auto withBarcode = [](const QString &number, const QString &barcode) {
        QStringList row = bookRow(number);
        row[fieldIndex(BookField::Barcode)] = barcode;
        return row;
    };
    const ImportReport report = importBookSheet(
        {withBarcode(u"A1"_s, u"978-7-5327-4862-4"_s), withBarcode(u"A2"_s, u"7-5327-4862-7"_s),
         withBarcode(u"A3"_s, u"0012345"_s), withBarcode(u"A4"_s, u"7 5327 4862 6"_s)},
        LargeImport::Ask);
    EXPECT_EQ(report.imported, 3);
    ASSERT_EQ(report.skipped.size(), 1);
    // Row 1 holds the headings, so data row i (counting from 0) lands on sheet row i + 2. A2 is
    // data row 1, which is sheet row 3.
    EXPECT_EQ(report.skipped.at(0).sheetRow, 3);
    EXPECT_TRUE(report.skipped.at(0).reason.contains(u"7532748627"_s))
        << report.skipped.at(0).reason.toStdString();
    QStringList barcodes;
    // The expected list assumes the table hands rows back in the order the import stored them.
    std::optional<TableRows> rows = BooksTable(database).all();
    while (rows && rows->next())
        barcodes << rows->value(fieldIndex(BookField::Barcode));
    EXPECT_EQ(barcodes, (QStringList{u"9787532748624"_s, u"0012345"_s, u"7532748626"_s}));
}

TEST_F(ImportChecks, BookRowsWithBlankEndedOrBrokenNumbersOrOverlongCellsAreListedNotStored)
{
    // 4000 characters is the longest cell that is accepted. A7, whose title is exactly that long,
    // is stored; A6, one character longer, is listed.
    const QString longest(4000, u'书');
    const ImportReport report = importBookSheet(
        {bookRow(u"A1"_s), bookRow(u" A2"_s), bookRow(u"A3 "_s), bookRow(u"A4\u3000"_s),
         bookRow(u"A5"_s + kLoneSurrogate), bookRow(u"A6"_s, longest + u'书'),
         bookRow(u"A7"_s, longest), bookRow(u"A 8"_s)},
        LargeImport::Ask);
    EXPECT_EQ(report.result, ImportResult::Imported);
    EXPECT_EQ(report.imported, 3);
    // U+3000 counts as a blank at an end just as an ASCII space does. Listed keys keep their
    // blanks as written in the sheet, and the rows follow sheet order.
    EXPECT_EQ(report.skipped,
              (QList<SkippedRow>{{3, u" A2"_s, u"图书编号的首尾不能有空格"_s},
                                 {4, u"A3 "_s, u"图书编号的首尾不能有空格"_s},
                                 {5, u"A4\u3000"_s, u"图书编号的首尾不能有空格"_s},
                                 {6, u"A5"_s + kLoneSurrogate, u"图书编号中含有无效的字符"_s},
                                 {7, u"A6"_s, u"单元格文字超过 4000 字"_s}}));
    QStringList stored;
    // Each dumped row starts with an empty field, so section 1 of the '|' split is the book
    // number.
    for (const QString &row : tableRows(kBookTable))
        stored << row.section(u'|', 1, 1);
    // A blank inside a number is no blank at its ends.
    EXPECT_EQ(stored, (QStringList{u"A1"_s, u"A7"_s, u"A 8"_s}));
}

TEST_F(ImportChecks, ReaderRowsWithBlankEndedOrBrokenCardNumbersOrOverlongCellsAreListed)
{
    // Reader sheets have card number, name and class headings. The same blank, invalid-character
    // and 4000-character rules apply here, and the reasons name the card number instead.
    const QString path = folder.file(u"readers.xls"_s);
    writeWorkbook(path, u"Sheet1"_s, {u"借书证号"_s, u"姓名"_s, u"班别"_s},
                  {{u"C1"_s, u"甲"_s, u"一班"_s},
                   {u"C1 "_s, u"乙"_s, u"一班"_s},
                   {u"C2"_s + kLoneSurrogate, u"丙"_s, u"一班"_s},
                   {u"C3"_s, QString(4001, u'名'), u"一班"_s}});
    const ImportReport report = importReaders(database, dialogs, path);
    EXPECT_EQ(report.imported, 1);
    EXPECT_EQ(report.skipped,
              (QList<SkippedRow>{{3, u"C1 "_s, u"借书证号的首尾不能有空格"_s},
                                 {4, u"C2"_s + kLoneSurrogate, u"借书证号中含有无效的字符"_s},
                                 {5, u"C3"_s, u"单元格文字超过 4000 字"_s}}));
    // Only C1 is stored. The sheet has no loan columns, so each of the three loan fields is stored
    // as 0.
    EXPECT_EQ(tableRows(kReaderTable), QStringList{u"一班|甲|C1|0|0|0"_s});
}

// A workbook cell may hold a line break (Alt+Enter) or any control
// character; in a key or a name it would split lists and merge classes.
TEST_F(ImportChecks, RowsWithControlCharactersAreLeftOutAndListed)
{
    // Besides ASCII controls (tab, line feed, 0x01, DEL), the list holds U+0085 and U+2028, so the
    // check must reach beyond the ASCII control range.
    const QList<QChar> controls = {u'\t',       u'\n',       QChar(0x01),
                                   QChar(0x7F), QChar(0x85), QChar(0x2028)};
    QList<QStringList> books{bookRow(u"A0"_s)};
    QList<QStringList> readers{{u"C0"_s, u"甲"_s, u"一班"_s}};
    QList<SkippedRow> bookSkips, readerSkips;
    for (const QChar c : controls) {
        // books.size() + 2 is the sheet row the next appended row will take. Each pass appends two
        // rows: one with the control character in its key (row) and one with it in its title (row
        // + 1).
        const int row = int(books.size()) + 2;
        books << bookRow(u"A"_s + c + QString::number(row))
              << bookRow(u"A"_s + QString::number(row), u"书"_s + c);
        // A control character in the key gets a reason naming the book number. One in any other
        // cell gets the general cell reason.
        bookSkips << SkippedRow{row, u"A"_s + c + QString::number(row),
                                u"图书编号中不能有换行、制表符等控制字符"_s}
                  << SkippedRow{row + 1, u"A"_s + QString::number(row),
                                u"单元格中不能有换行、制表符等控制字符"_s};
        readers << QStringList{u"C"_s + QString::number(row), u"乙"_s, u"一"_s + c + u"班"_s};
        // This is computed after the append, so readers.size() + 1 is the sheet row of the reader
        // just added. Here the control character sits in the class cell.
        readerSkips << SkippedRow{int(readers.size()) + 1, u"C"_s + QString::number(row),
                                  u"单元格中不能有换行、制表符等控制字符"_s};
    }
    const ImportReport bookReport = importBookSheet(books, LargeImport::Ask);
    // Only A0, the one row without a control character, is stored. The same holds for C0 among the
    // readers.
    EXPECT_EQ(bookReport.imported, 1);
    EXPECT_EQ(bookReport.skipped, bookSkips);

    const QString path = folder.file(u"readers.xls"_s);
    writeWorkbook(path, u"Sheet1"_s, {u"借书证号"_s, u"姓名"_s, u"班别"_s}, readers);
    const ImportReport readerReport = importReaders(database, dialogs, path);
    EXPECT_EQ(readerReport.imported, 1);
    EXPECT_EQ(readerReport.skipped, readerSkips);
    EXPECT_EQ(tableRows(kReaderTable), QStringList{u"一班|甲|C0|0|0|0"_s});
}

// A row without its key, or repeating the key of a row stored before it,
// is listed, never stored nor silently dropped; a note beside the table (a
// column without a heading) is no row of it.
TEST_F(ImportChecks, RowsWithoutAKeyOrRepeatingOneAreListedWithTheirReason)
{
    // In sheet order: row 3 has no key, row 4 repeats A1, row 5 holds only a note in a column
    // without a heading, row 7 repeats row 6, and row 8's key is "0". Row 5 counts as empty, so it
    // is neither stored nor listed.
    const QList<QStringList> rows{{u"A1"_s, u"书一"_s},   {QString(), u"无编号"_s},
                                  {u"A1"_s, u"又一本"_s}, {QString(), QString(), u"旁注"_s},
                                  {u"A2"_s, u"书二"_s},   {u"A2"_s, u"书二"_s},
                                  {u"0"_s, QString()}};
    const QString books = folder.file(u"books.xls"_s);
    writeWorkbook(books, u"Sheet1"_s, {u"图书编号"_s, u"书名"_s}, rows);
    // The large-import argument is left out, so importBooks uses its default here.
    const ImportReport bookReport = importBooks(session, dialogs, clock, books, status);
    EXPECT_EQ(bookReport.imported, 2);
    EXPECT_EQ(
        importReportLines(bookReport, u"图书编号"_s),
        (QStringList{u"第 3 行：没有图书编号"_s, u"第 4 行（图书编号 A1）：图书编号在表中重复"_s,
                     u"第 7 行（图书编号 A2）：图书编号在表中重复"_s,
                     u"第 8 行（图书编号 0）：图书编号不能为“0”！"_s}));
    EXPECT_EQ(tableRows(kBookTable),
              (QStringList{u"|A1||||书一||||||||||"_s, u"|A2||||书二||||||||||"_s}));

    const QString readers = folder.file(u"readers.xls"_s);
    // The same rows under reader headings must give the same counts and the same reasons, with
    // card-number wording.
    writeWorkbook(readers, u"Sheet1"_s, {u"借书证号"_s, u"姓名"_s}, rows);
    const ImportReport readerReport = importReaders(database, dialogs, readers);
    EXPECT_EQ(readerReport.imported, 2);
    EXPECT_EQ(
        importReportLines(readerReport, u"借书证号"_s),
        (QStringList{u"第 3 行：没有借书证号"_s, u"第 4 行（借书证号 A1）：借书证号在表中重复"_s,
                     u"第 7 行（借书证号 A2）：借书证号在表中重复"_s,
                     u"第 8 行（借书证号 0）：借书证号不能为“0”！"_s}));
}

// One 4,000-character text shared by every cell: a workbook of well under
// a megabyte that would add more than 100 MB to the file.
QList<QStringList> swollenRows()
{
    // One 4000-character text fills every cell; only the book numbers B0 to B899 differ. The keys
    // are unique and no cell is too long, so the size estimate alone stops the import.
    const QString shared(4000, u'书');
    QList<QStringList> rows;
    for (int i = 0; i < 900; ++i) {
        QStringList row(bookColumns().size(), shared);
        row[fieldIndex(BookField::BookNumber)] = u"B"_s + QString::number(i);
        rows << row;
    }
    return rows;
}

TEST_F(ImportChecks, AnImportThatWouldGrowTheFileByOver100MegabytesAsksFirstOrIsRefused)
{
    const QList<QStringList> rows = swollenRows();
    // The window asks, and a no stores nothing.
    dialogs.answerConfirmations({false});
    ImportReport report = importBookSheet(rows, LargeImport::Ask);
    EXPECT_EQ(report.result, ImportResult::TooLarge);
    ASSERT_EQ(dialogs.shown().size(), 1);
    // The estimate in MB opens the question, before it is asked.
    EXPECT_TRUE(dialogs.shown().at(0).text.startsWith(u"导入的数据约 108 MB"_s))
        << dialogs.shown().at(0).text.toStdString();
    EXPECT_TRUE(tableRows(kBookTable).isEmpty());
    // Declining the question must not leave a transaction open.
    EXPECT_FALSE(database.inTransaction());

    // Without anyone to ask, it is refused with its reason.
    dialogs.clear();
    // With Refuse, no question is asked and a notice gives the reason instead.
    report = importBookSheet(rows, LargeImport::Refuse);
    EXPECT_EQ(report.result, ImportResult::TooLarge);
    EXPECT_EQ(dialogs.noticeTexts(),
              QStringList{u"导入的数据约 108 MB，会使数据库文件增大超过 100 MB，未导入任何数据"_s});
    EXPECT_TRUE(tableRows(kBookTable).isEmpty());

    // Readers are bounded alike.
    dialogs.clear();
    const QString path = folder.file(u"readers.xls"_s);
    QList<QStringList> readers;
    // 7000 readers, each with a 4000-character name and a 4000-character class, must pass the
    // reader bound too.
    for (int i = 0; i < 7000; ++i)
        readers << QStringList{u"C"_s + QString::number(i), QString(4000, u'名'),
                               QString(4000, u'班')};
    writeWorkbook(path, u"Sheet1"_s, {u"借书证号"_s, u"姓名"_s, u"班别"_s}, readers);
    EXPECT_EQ(importReaders(database, dialogs, path, LargeImport::Refuse).result,
              ImportResult::TooLarge);
    EXPECT_TRUE(tableRows(kReaderTable).isEmpty());
}

} // namespace
