/*
 * Checks reading and exporting the yearly lending report against three rows put into 借阅报表 before
 * each test, two for 2016 and one for 2015. Export goes through the fixture's dialogs for the file
 * choice and through a StatusView that records each text. The tests therefore compare the full
 * sequence of progress messages. Failures are provoked by a cancelled choice, a folder as the
 * target, a dropped table and a file replaced by a folder mid-export.
 */
#include "reports/lendingreport.h"
#include "store/schema.h"
#include "support/transferfixture.h"
#include "transfer/exports.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;
using test::readWorkbook;

namespace {

class LendingReportTest : public test::LibraryFixture
{
protected:
    // Each row is split on '|' into six values with the year first. A trailing '|' leaves an empty
    // return date, and O'Brien puts a quote into a value.
    void SetUp() override
    {
        LibraryFixture::SetUp();
        for (const QString &row : {u"2016|A1|红楼梦|一班 甲|2016年3月21日|2016年3月26日"_s,
                                   u"2015|A2|西游记|二班 乙|2015年5月1日|"_s,
                                   u"2016|A3|O'Brien|三班 丙|2016年4月1日|"_s})
            ASSERT_TRUE(
                database.execute(u"insert into 借阅报表 values(?,?,?,?,?,?)"_s, row.split(u'|')));
    }
    test::RecordingStatus status;
};

TEST_F(LendingReportTest, ViewListsOneYearInLendingOrder)
{
    // Only the 2016 rows come back, A1 before A3. Once the table is dropped, readReport returns no
    // value at all, not an empty list.
    const auto rows = readReport(database, u"2016"_s);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 2);
    EXPECT_EQ(
        rows->at(0),
        (ReportRow{u"A1"_s, u"红楼梦"_s, u"一班 甲"_s, u"2016年3月21日"_s, u"2016年3月26日"_s}));
    EXPECT_EQ(rows->at(1).returnedOn, u""_s);
    EXPECT_TRUE(readReport(database, u"2017"_s)->isEmpty());
    ASSERT_TRUE(database.execute(u"DROP TABLE 借阅报表"_s));
    EXPECT_FALSE(readReport(database, u"2016"_s).has_value());
}

TEST_F(LendingReportTest, ExportWritesTheYearWithProgress)
{
    const QString path = folder.file(u"report.xls"_s);
    // An older workbook with three rows is the chosen file. Only the two 2016 rows must be read
    // back, so the export replaces what was there.
    test::writeWorkbook(path, u"Sheet1"_s, {u"图书编号"_s}, {{u"旧"_s}, {u"旧"_s}, {u"旧"_s}});
    dialogs.answerFileChoices({path});
    exportReport(database, dialogs, u"2016"_s, status);
    // The expected statuses are a preparing text, one count per row out of the total, then the
    // success text.
    EXPECT_EQ(status.statuses,
              (QStringList{u"准备导出数据……"_s, u"1/2"_s, u"2/2"_s, u"导出借阅报表成功！"_s}));
    EXPECT_TRUE(dialogs.noticeTexts().isEmpty());
    const QStringList headings = {u"图书编号"_s, u"书名"_s, u"借阅者"_s, u"借书日期"_s,
                                  u"还书日期"_s};
    EXPECT_EQ(readWorkbook(path, u"Sheet1"_s, u"图书编号"_s, headings),
              (QList<QStringList>{
                  {u"A1"_s, u"红楼梦"_s, u"一班 甲"_s, u"2016年3月21日"_s, u"2016年3月26日"_s},
                  {u"A3"_s, u"O'Brien"_s, u"三班 丙"_s, u"2016年4月1日"_s, u""_s}}));
}

TEST_F(LendingReportTest, AnEmptyYearExportsTheHeadingRowOnly)
{
    const QString path = folder.file(u"empty.xls"_s);
    dialogs.answerFileChoices({path});
    exportReport(database, dialogs, u"2014"_s, status);
    // With no rows for the year, no counts are shown, yet the file is still written with just the
    // heading row.
    EXPECT_EQ(status.statuses, (QStringList{u"准备导出数据……"_s, u"导出借阅报表成功！"_s}));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(readWorkbook(path, u"Sheet1"_s, u"图书编号"_s, {}).isEmpty());
}

TEST_F(LendingReportTest, ExportStopsAtEachFailure)
{
    // No file choice is queued, so the choice counts as cancelled and nothing follows the
    // preparing status.
    exportReport(database, dialogs, u"2016"_s, status); // cancelled
    EXPECT_EQ(status.statuses, QStringList{u"准备导出数据……"_s});

    // A folder under the chosen name is refused with a notice naming its path.
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"dir.xls"_s));
    dialogs.answerFileChoices({folder.file(u"dir.xls"_s)});
    exportReport(database, dialogs, u"2016"_s, status);
    EXPECT_EQ(dialogs.noticeTexts(),
              QStringList{u"不是普通文件，不能写入："_s + folder.file(u"dir.xls"_s)});

    // With the table dropped, the last status is the failure text.
    ASSERT_TRUE(database.execute(u"DROP TABLE 借阅报表"_s));
    status.statuses.clear();
    dialogs.answerFileChoices({folder.file(u"q.xls"_s)});
    exportReport(database, dialogs, u"2016"_s, status);
    EXPECT_EQ(status.statuses.constLast(), u"操作失败，可能没有借阅数据！"_s);
}

// A workbook that cannot be written at the end is a failed export.
TEST_F(LendingReportTest, AWriteThatFailsAtTheEndIsReported)
{
    // When the first count appears, it removes the chosen file and makes a folder with that name,
    // so writing the workbook at the end fails.
    class SabotagingStatus final : public StatusView
    {
    public:
        explicit SabotagingStatus(QString path) : m_path(std::move(path)) { }
        void showStatus(const QString &text) override
        {
            texts << text;
            if (text == u"1/2"_s) { // the file turns into a folder mid-export
                QFile::remove(m_path);
                QDir().mkdir(m_path);
            }
        }
        QStringList texts;

    private:
        QString m_path;
    };
    const QString path = folder.file(u"sabotaged.xls"_s);
    SabotagingStatus sabotage(path);
    dialogs.answerFileChoices({path});
    exportReport(database, dialogs, u"2016"_s, sabotage);
    // The failed write must raise a notice, and the last status must not be the success text.
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"导出数据失败！"_s});
    EXPECT_NE(sabotage.texts.constLast(), u"导出借阅报表成功！"_s);
}

} // namespace
