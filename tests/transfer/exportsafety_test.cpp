// An export that fails part of the way leaves the file it was to replace
// exactly as it was, and no temporary file beside it.
#include "robustness/mounts.h"
#include "store/bookstable.h"
#include "store/schema.h"
#include "support/transferfixture.h"
#include "transfer/exports.h"
#include "workbook/workbooklink.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class ExportSafety : public test::LibraryFixture
{
protected:
    // Exports the books over `path`, which holds `old` first: the export
    // fails with its message and the file keeps every byte.
    void expectFailedExportKeeps(const QString &path, const QByteArray &old)
    {
        const QStringList files =
            QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden);
        dialogs.clear();
        dialogs.answerFileChoices({path});
        EXPECT_NE(exportBooks(database, dialogs, status), ExportResult::Exported);
        EXPECT_EQ(dialogs.shown().constLast().icon, MessageIcon::Error);
        EXPECT_EQ(test::readFileBytes(path), old);
        EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), files);
    }

    test::RecordingStatus status;
};

TEST_F(ExportSafety, AFullDiskLeavesTheChosenFileAsItWas)
{
    test::SmallDisk disk(256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small disk needs root";
    for (int i = 0; i < 200; ++i)
        addBook(u"A%1"_s.arg(i), QString(200, u'书'));
    for (const QString &name : {u"books.xls"_s, u"books.xlsx"_s}) {
        const QString path = disk.file(name);
        const QByteArray old = "the librarian's own workbook";
        ASSERT_TRUE(test::writeFileBytes(path, old));
        ASSERT_TRUE(disk.fill());
        expectFailedExportKeeps(path, old);
        ASSERT_TRUE(QFile::remove(disk.file(name)));
        for (const QString &filler : QDir(disk.path()).entryList(QDir::Files))
            QFile::remove(disk.file(filler));
    }
}

// A book the workbook cannot take (a title past a cell's 32,767
// characters) stops the export after the rows before it were added; an
// .xlsx export streams its rows and stops the same way.
TEST_F(ExportSafety, ARowThatCannotBeWrittenLeavesTheChosenFileAsItWas)
{
    addBook(u"A1"_s, u"红楼梦"_s);
    addBook(u"A2"_s, QString(40000, u'长'));
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"out"_s));
    const QByteArray old = test::readFileBytes(QStringLiteral(TEST_DATA_DIR "/xlwt_books.xls"));
    for (const QString &name : {u"books.xls"_s, u"books.xlsx"_s}) {
        const QString path = folder.file(u"out/"_s + name);
        ASSERT_TRUE(test::writeFileBytes(path, old));
        dialogs.clear();
        dialogs.answerFileChoices({path});
        EXPECT_EQ(exportBooks(database, dialogs, status), ExportResult::InsertFailed);
        EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"导出数据失败！"_s});
        EXPECT_EQ(test::readFileBytes(path), old);
        EXPECT_EQ(QDir(folder.file(u"out"_s)).entryList(QDir::Files | QDir::Hidden),
                  QStringList{name});
        ASSERT_TRUE(QFile::remove(path));
    }
}

// The streamed .xlsx holds every book as stored, in the table's order: a
// book number keeps its leading zeros, an empty value stays an empty cell.
TEST_F(ExportSafety, AnXlsxExportHoldsEveryBookAsStored)
{
    for (int i = 0; i < 300; ++i)
        addBook(u"%1"_s.arg(i, 7, 10, QChar(u'0')), u"书名%1"_s.arg(i), {},
                i % 2 == 0 ? QString() : u"作者"_s);
    const QString path = folder.file(u"books.xlsx"_s);
    dialogs.answerFileChoices({path});
    ASSERT_EQ(exportBooks(database, dialogs, status), ExportResult::Exported);

    WorkbookLink link;
    ASSERT_TRUE(link.connect(path));
    std::optional<SheetRows> rows = link.rowsWithContent(u"Sheet1"_s, u"图书编号"_s);
    ASSERT_TRUE(rows);
    QStringList read;
    for (; !rows->atEnd(); rows->next()) {
        QStringList values;
        for (const QString &heading : bookColumns())
            values << rows->readColumn(heading);
        read << values.join(u'|');
    }
    EXPECT_EQ(read, tableRows(kBookTable));
}

// An .xls sheet holds 65,536 rows, the headings' included: one book more
// is refused before anything is written, with the way out; .xlsx takes it.
TEST_F(ExportSafety, MoreBooksThanAnXlsSheetHoldsAreRefusedBeforeWriting)
{
    const auto addBooks = [this](int from, int to) {
        ASSERT_TRUE(database.execute(
            u"WITH RECURSIVE n(i) AS (SELECT CAST(? AS INTEGER) UNION ALL SELECT i + 1 FROM n "
            "WHERE i < CAST(? AS INTEGER)) "
            "INSERT INTO 图书数据 (图书编号, 书名) SELECT 'B' || i, 'T' || i FROM n"_s,
            {QString::number(from), QString::number(to)}));
    };
    addBooks(1, 65535);
    const QString full = folder.file(u"full.xls"_s);
    dialogs.answerFileChoices({full});
    EXPECT_EQ(exportBooks(database, dialogs, status), ExportResult::Exported);

    addBooks(65536, 65536);
    const QString path = folder.file(u"books.xls"_s);
    const QByteArray old = "the librarian's own workbook";
    ASSERT_TRUE(test::writeFileBytes(path, old));
    dialogs.clear();
    dialogs.answerFileChoices({path});
    EXPECT_EQ(exportBooks(database, dialogs, status), ExportResult::TooManyRowsForXls);
    const QStringList notices = dialogs.noticeTexts();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.constFirst().contains(u".xlsx"_s)) << notices.constFirst().toStdString();
    EXPECT_EQ(test::readFileBytes(path), old);

    dialogs.clear();
    dialogs.answerFileChoices({folder.file(u"books.xlsx"_s)});
    EXPECT_EQ(exportBooks(database, dialogs, status), ExportResult::Exported);
}

} // namespace
