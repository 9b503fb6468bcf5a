// The stock-taking commands as a script drives them: the built program in a
// child process, codes from the arguments and from standard input.
#include "support/libraryfixture.h"
#include "support/programrun.h"

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

using Result = test::ProgramOutcome;

// Three books on shelf 文学 and one, S4, on 历史. S1 also carries barcode 111. S3 is lent to R1, both
// in his loan strings and in 借出数据.
class StocktakeCommand : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        addBook(u"S1"_s, u"甲"_s, u"111"_s, {}, u"文学"_s);
        addBook(u"S2"_s, u"乙"_s, {}, {}, u"文学"_s);
        addBook(u"S3"_s, u"丙"_s, {}, {}, u"文学"_s);
        addBook(u"S4"_s, u"丁"_s, {}, {}, u"历史"_s);
        addReader(u"初一(3)班"_s, u"张三"_s, u"R1"_s, u"S3|"_s, u"2016年3月18日|"_s, u"丙|"_s);
        ASSERT_TRUE(database.execute(u"insert into 借出数据 values('S3','R1')"_s));
    }

    // No --date here. The input bytes are fed to the child's standard input, for scan without
    // codes.
    Result command(const QStringList &arguments, const QByteArray &input = {}) const
    {
        return test::runProgram(QStringLiteral(LIBRARY_PROGRAM),
                                QStringList{u"--data"_s, folder.path()} + arguments, input);
    }
};

TEST_F(StocktakeCommand, ScansFromArgumentsAndInputGiveTheReportAndFinishMarksLost)
{
    // Scanning with no stocktake open is refused with 1. So is starting on a shelf that does not
    // exist.
    EXPECT_EQ(command({u"stocktake"_s, u"scan"_s, u"S1"_s}).status, 1); // none open
    EXPECT_EQ(command({u"stocktake"_s, u"start"_s, u"--shelf"_s, u"无此架"_s}).status, 1);
    const Result started = command({u"stocktake"_s, u"start"_s, u"--shelf"_s, u"文学"_s});
    ASSERT_EQ(started.status, 0) << started.err.toStdString();
    // A second start while one is open exits with 1.
    EXPECT_EQ(command({u"stocktake"_s, u"start"_s}).status, 1); // one at a time

    // Codes can be barcodes or book numbers. 111 finds S1 on its own shelf. S3 is out on loan yet
    // was scanned. S4 belongs to another shelf. ZZZ matches nothing, so its book fields stay
    // empty.
    const Result scanned =
        command({u"stocktake"_s, u"scan"_s, u"111"_s, u"S3"_s, u"S4"_s, u"ZZZ"_s});
    ASSERT_EQ(scanned.status, 0) << scanned.err.toStdString();
    EXPECT_EQ(scanned.lines(),
              (QStringList{u"扫描码\t类别\t图书编号\t书名\t书架名称"_s,
                           u"111\t在架\tS1\t甲\t文学"_s, u"S3\t借出但在架\tS3\t丙\t文学"_s,
                           u"S4\t非本架图书\tS4\t丁\t历史"_s, u"ZZZ\t未知条码\t\t\t"_s}));
    // Codes read from standard input ignore the carriage return, the blank line and the leading
    // space, which leaves S4 and 111. Both were scanned above, so both are repeats; mid(1) skips
    // the header.
    const Result piped = command({u"stocktake"_s, u"scan"_s}, "S4\r\n\n 111\n");
    ASSERT_EQ(piped.status, 0) << piped.err.toStdString();
    EXPECT_EQ(piped.lines().mid(1),
              (QStringList{u"S4\t重复扫描\tS4\t丁\t历史"_s, u"111\t重复扫描\tS1\t甲\t文学"_s}));

    // S2 was never scanned, so it is reported 未找到. Repeats come last, one row per repeated code.
    const QStringList report{u"类别\t图书编号\t书名\t书架名称"_s,
                             u"未找到\tS2\t乙\t文学"_s,
                             u"借出但在架\tS3\t丙\t文学"_s,
                             u"非本架图书\tS4\t丁\t历史"_s,
                             u"未知条码\tZZZ\t\t"_s,
                             u"重复扫描\tS1\t甲\t文学"_s,
                             u"重复扫描\tS4\t丁\t历史"_s};
    const Result listed = command({u"stocktake"_s, u"report"_s});
    ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
    EXPECT_EQ(listed.lines(), report);

    // --return-found returns S3, whose return names the book and 张三 on standard error. --mark-lost
    // marks S2 lost.
    const Result finished =
        command({u"stocktake"_s, u"finish"_s, u"--mark-lost"_s, u"--return-found"_s});
    ASSERT_EQ(finished.status, 0) << finished.err.toStdString();
    EXPECT_TRUE(finished.err.contains(u"S3"_s) && finished.err.contains(u"张三"_s));
    // The report at the end: S3 came back, so it is no exception any more.
    QStringList atTheEnd = report;
    // Index 2 is S3's 借出但在架 row; every other row of the report stays.
    atTheEnd.removeAt(2);
    EXPECT_EQ(finished.lines(), atTheEnd);
    // After finish, no stocktake is open, so report exits with 1.
    EXPECT_EQ(command({u"stocktake"_s, u"report"_s}).status, 1);

    const Result books = command({u"books"_s});
    ASSERT_EQ(books.status, 0);
    // Column 1 of a books line is the book number and column 16 its state; an empty string means
    // the number was not listed.
    const auto state = [&](const QString &number) {
        for (const QString &line : books.lines()) {
            const QStringList fields = line.split(u'\t');
            if (fields.value(1) == number)
                return fields.value(16);
        }
        return QString();
    };
    EXPECT_EQ(state(u"S1"_s), u"在架"_s);
    EXPECT_EQ(state(u"S2"_s), u"丢失"_s);
    EXPECT_EQ(state(u"S3"_s), u"在架"_s);
    // A book marked lost cannot be lent. The refusal (exit 1) names the lost state.
    const Result lend = command({u"lend"_s, u"R1"_s, u"S2"_s});
    EXPECT_EQ(lend.status, 1);
    EXPECT_TRUE(lend.err.contains(u"丢失"_s)) << lend.err.toStdString();
}

TEST_F(StocktakeCommand, WrongActionsAreUsageErrors)
{
    // No action, an unknown action, an extra argument and an unknown option are usage errors (exit
    // 2), each with a message on standard error.
    for (const QStringList &arguments :
         {QStringList{u"stocktake"_s}, QStringList{u"stocktake"_s, u"bogus"_s},
          QStringList{u"stocktake"_s, u"report"_s, u"extra"_s},
          QStringList{u"stocktake"_s, u"finish"_s, u"--wat"_s}}) {
        const Result result = command(arguments);
        EXPECT_EQ(result.status, 2) << arguments.join(u' ').toStdString();
        EXPECT_FALSE(result.err.isEmpty());
    }
    // Abandoning when no stocktake is open is refused with 1, not treated as a usage error.
    EXPECT_EQ(command({u"stocktake"_s, u"abandon"_s}).status, 1);
    const Result help = command({u"--help"_s});
    EXPECT_TRUE(help.out.contains(u"stocktake scan"_s));
}

} // namespace
