// What the command line takes in and gives out at its edges: values past
// the library's longest text, dates outside the years a school has, and
// characters in stored values that would split a TSV line for its reader.
#include "store/bookstable.h"
#include "store/schema.h"
#include "support/libraryfixture.h"
#include "support/programrun.h"
#include "support/transferfixture.h"

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

using Outcome = test::ProgramOutcome;

class CommandInputs : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        addBook(u"S1"_s, u"甲"_s);
        addBook(u"S2"_s, u"乙"_s);
        addReader(u"一年级"_s, u"张三"_s, u"R1"_s);
    }

    Outcome command(const QStringList &arguments, const QByteArray &input = {}) const
    {
        return test::runProgram(QStringLiteral(LIBRARY_PROGRAM),
                                QStringList{u"--data"_s, folder.path()} + arguments, input);
    }
};

TEST_F(CommandInputs, ValuesPastTheImportsCapAreRefusedBeforeAnythingIsRead)
{
    const QString tooLong(4001, u'书');
    const QList<QStringList> refused = {
        {u"add-book"_s, u"--number"_s, u"B1"_s, u"--title"_s, tooLong},
        {u"add-book"_s, u"--number"_s, tooLong},
        {u"edit-reader"_s, u"R1"_s, u"--name"_s, tooLong},
        {u"lend"_s, tooLong, u"S1"_s},
        {u"books"_s, u"--title"_s, tooLong},
        {u"stocktake"_s, u"scan"_s, tooLong},
    };
    const QStringList books = tableRows(kBookTable);
    const QStringList readers = tableRows(kReaderTable);
    for (const QStringList &arguments : refused) {
        const Outcome outcome = command(arguments);
        EXPECT_EQ(outcome.status, 2) << arguments.first().toStdString();
        EXPECT_TRUE(outcome.err.startsWith(u"参数超过 4000 字："_s)) << outcome.err.toStdString();
    }
    EXPECT_EQ(tableRows(kBookTable), books);
    EXPECT_EQ(tableRows(kReaderTable), readers);
    EXPECT_EQ(
        command({u"add-book"_s, u"--number"_s, u"B1"_s, u"--title"_s, QString(4000, u'书')}).status,
        0);
}

// A scanner's pipe with one line of 20 MB between two codes: that line is
// named and left out (never held whole), the codes around it are scanned.
TEST_F(CommandInputs, AnOverlongScanLineIsLeftOutAndTheScanGoesOn)
{
    ASSERT_EQ(command({u"stocktake"_s, u"start"_s}).status, 0);
    QByteArray input = "S1\n";
    input += QByteArray(20'000'000, 'x') + "\r\n";
    input += "S\x01"
             "9\n";
    input += QByteArray(4000, 'y') + "\n"; // at the cap: a code, though no book
    input += "S2"; // the last line needs no line end
    const Outcome scanned = command({u"stocktake"_s, u"scan"_s}, input);
    EXPECT_EQ(scanned.status, 1);
    EXPECT_EQ(scanned.lines().size(), 4); // the heading and three codes
    EXPECT_TRUE(scanned.lines().value(1).startsWith(u"S1\t"_s));
    EXPECT_TRUE(scanned.lines().value(2).startsWith(QString(4000, u'y') + u"\t未知条码"_s));
    EXPECT_TRUE(scanned.lines().value(3).startsWith(u"S2\t"_s));
    EXPECT_TRUE(scanned.err.contains(u"第 2 行：扫描码超过 4000 字，未记录"_s))
        << scanned.err.toStdString();
    EXPECT_TRUE(scanned.err.contains(u"第 3 行：扫描码中不能有换行、制表符等控制字符，未记录"_s))
        << scanned.err.toStdString();
    EXPECT_TRUE(scanned.err.contains(u"2 个扫描码未记录"_s));
}

TEST_F(CommandInputs, DatesOutsideTheYears1900To2199AreRefusedWhereverTheyEnter)
{
    const struct
    {
        QStringList arguments;
        int status;
    } cases[] = {
        {{u"--date"_s, u"0001-01-01"_s, u"loans"_s, u"R1"_s}, 2},
        {{u"--date"_s, u"-0001-01-01"_s, u"loans"_s, u"R1"_s}, 2},
        {{u"--date"_s, u"1899-12-31"_s, u"loans"_s, u"R1"_s}, 2},
        {{u"--date"_s, u"2200-01-01"_s, u"loans"_s, u"R1"_s}, 2},
        {{u"--date"_s, u"1900-01-01"_s, u"loans"_s, u"R1"_s}, 0},
        {{u"--date"_s, u"2199-12-31"_s, u"loans"_s, u"R1"_s}, 0},
        {{u"stats"_s, u"books"_s, u"--from"_s, u"0100-01-01"_s}, 2},
        {{u"stats"_s, u"books"_s, u"--to"_s, u"9999-12-31"_s}, 2},
        {{u"stats"_s, u"books"_s, u"--from"_s, u"1900-01-01"_s, u"--to"_s, u"2199-12-31"_s}, 0},
    };
    for (const auto &c : cases) {
        const Outcome outcome = command(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments.join(u' ').toStdString();
        if (c.status == 2) {
            EXPECT_TRUE(outcome.err.startsWith(u"日期应在 1900-01-01 至 2199-12-31 之间："_s))
                << outcome.err.toStdString();
        }
    }
    // Nothing lent on such a day: the report holds no year 1.
    EXPECT_EQ(command({u"--date"_s, u"0001-01-01"_s, u"lend"_s, u"R1"_s, u"S1"_s}).status, 2);
    EXPECT_TRUE(tableRows(u"借阅报表"_s).isEmpty());

    // An imported loan of such a day is left out and listed, year 1 too (it
    // read as no date at all and went in with it); a text that is no date
    // goes in as it is, with no report row, as before.
    for (const QString &number : {u"S3"_s, u"S4"_s, u"S5"_s, u"S6"_s})
        addBook(number, u"书"_s + number);
    const QString sheet = folder.file(u"readers.xls"_s);
    test::writeWorkbook(
        sheet, u"Sheet1"_s,
        {u"班别"_s, u"姓名"_s, u"借书证号"_s, u"图书编号串"_s, u"日期编号串"_s, u"书名串"_s},
        {{u"二年级"_s, u"李四"_s, u"R2"_s, u"S1|S2|S3|S4|S5|S6|"_s,
          u"1899年12月31日|2016年3月1日|0001-01-01|2200年1月1日|0099/1/1|下周|"_s,
          u"甲|乙|丙|丁|戊|己|"_s}});
    const Outcome imported = command({u"import-readers"_s, sheet});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    const QString refused = u"2\tR2\t借阅 %1 未导入：日期应在 1900-01-01 至 2199-12-31 之间：%2"_s;
    EXPECT_EQ(imported.lines().mid(2),
              (QStringList{
                  refused.arg(u"S1"_s, u"1899年12月31日"_s), refused.arg(u"S3"_s, u"0001-01-01"_s),
                  refused.arg(u"S4"_s, u"2200年1月1日"_s), refused.arg(u"S5"_s, u"0099/1/1"_s)}));
    EXPECT_EQ(tableRows(u"借阅报表"_s), (QStringList{u"2016|S2|乙|二年级 李四|2016年3月1日|"_s}));
    EXPECT_EQ(tableRows(kReaderTable).value(1),
              u"二年级|李四|R2|S2|S6||2016年3月1日|下周||乙|己|"_s);
}

TEST_F(CommandInputs, EveryCharacterThatSplitsALineBecomesASpaceInTsv)
{
    const QList<QChar> splitters = {QChar(0x00), u'\t',       u'\n',         u'\v',
                                    u'\f',       u'\r',       QChar(0x1C),   QChar(0x1D),
                                    QChar(0x1E), QChar(0x85), QChar(0x2028), QChar(0x2029)};
    QString title = u"西"_s;
    for (const QChar c : splitters)
        title += c + u"游"_s;
    // Stored by an older program or another tool; it must list as one line.
    addBook(u"S3"_s, title);
    addBook(u"S4"_s, u"封\u0001神"_s); // a control character that splits nothing stays
    const Outcome listed = command({u"books"_s});
    ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
    const QString out = listed.out;
    for (const QChar c : splitters) {
        if (c != u'\t' && c != u'\n') {
            EXPECT_FALSE(out.contains(c)) << int(c.unicode());
        }
    }
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    const QStringList row = lines.at(3).split(u'\t');
    EXPECT_EQ(row.size(), kBookFieldCount + 2);
    EXPECT_EQ(row.value(fieldIndex(BookField::Title)),
              u"西"_s + QString(u" 游"_s).repeated(splitters.size()));
    EXPECT_EQ(lines.at(4).split(u'\t').value(fieldIndex(BookField::Title)), u"封\u0001神"_s);
}

} // namespace
