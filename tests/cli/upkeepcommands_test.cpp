// The upkeep commands as a script runs them: the built program in a child
// process on a library in a fresh folder.
#include "maintenance/backups.h"
#include "store/database.h"
#include "store/schema.h"
#include "support/libraryfixture.h"
#include "support/programrun.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

using Outcome = test::ProgramOutcome;

// 张三 holds A1 both in his loan strings and in 借出数据. 六年级(2)班 has two readers with no loans, and 教师
// is a class of its own. The date is 1 September, at the turn of the school year.
class UpkeepCommands : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        addBook(u"A1"_s, u"红楼梦"_s);
        addReader(u"三年级1班"_s, u"张三"_s, u"1"_s, u"A1|"_s, u"2016年3月18日|"_s, u"红楼梦|"_s);
        addReader(u"六年级(2)班"_s, u"李四"_s, u"2"_s);
        addReader(u"六年级(2)班"_s, u"王五"_s, u"3"_s);
        addReader(u"教师"_s, u"赵六"_s, u"4"_s);
        ASSERT_TRUE(database.execute(u"insert into 借出数据 values('A1','1')"_s));
    }

    Outcome command(const QStringList &arguments) const
    {
        return test::runProgram(
            QStringLiteral(LIBRARY_PROGRAM),
            QStringList{u"--data"_s, folder.path(), u"--date"_s, u"2016-09-01"_s} + arguments);
    }
};

TEST_F(UpkeepCommands, PromotePrintsThePlanThenAppliesItAfterABackup)
{
    // One plan line per class: the old class, the new one, the readers, and the books they have
    // out. 三年级1班 moves up with its one reader and one loan. The two readers of 六年级(2)班 graduate.
    // 教师 keeps its name.
    const QString plan = u"原班别\t新班别\t人数\t在借数量\n"
                         u"三年级1班\t四年级1班\t1\t1\n"
                         u"六年级(2)班\t毕业\t2\t0\n"
                         u"教师\t教师\t1\t0\n"_s;
    const Outcome shown = command({u"promote"_s});
    ASSERT_EQ(shown.status, 0) << shown.err.toStdString();
    EXPECT_EQ(shown.out, plan);
    EXPECT_TRUE(shown.err.contains(u"教师"_s)); // flagged
    // Printing the plan without --apply changes nothing and makes no backup.
    EXPECT_TRUE(listBackups(folder.path()).isEmpty());

    // --delete-graduates without --apply is a usage error.
    EXPECT_EQ(command({u"promote"_s, u"--delete-graduates"_s}).status, 2);

    // Applying prints the same plan, makes exactly one backup first and names its path on standard
    // error.
    const Outcome applied = command({u"promote"_s, u"--apply"_s, u"--delete-graduates"_s});
    ASSERT_EQ(applied.status, 0) << applied.err.toStdString();
    EXPECT_EQ(applied.out, plan);
    const QStringList backups = listBackups(folder.path());
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(applied.err.contains(backups.at(0)));
    // Rows are joined with '|'. 张三's loan strings end in '|' themselves, which doubles the
    // separators: A1||2016年3月18日||红楼梦|. The graduates 李四 and 王五 were deleted; 赵六 is unchanged.
    EXPECT_EQ(
        tableRows(kReaderTable),
        (QStringList{u"四年级1班|张三|1|A1||2016年3月18日||红楼梦|"_s, u"教师|赵六|4|0|0|0"_s}));
    // The backup was taken before promotion, so it still has both readers of 六年级(2)班.
    Database before;
    ASSERT_TRUE(before.openReadOnly(backups.at(0)));
    EXPECT_EQ(before.queryInteger(u"select count(*) from 读者数据 where 班别 = '六年级(2)班'"_s),
              2);
}

TEST_F(UpkeepCommands, EditReaderAndRestore)
{
    const Outcome edited =
        command({u"edit-reader"_s, u"2"_s, u"--class"_s, u"六年级(3)班"_s, u"--name"_s, u"李思"_s});
    ASSERT_EQ(edited.status, 0) << edited.err.toStdString();
    // Card 2 is the second reader row. Class and name change together in one command.
    EXPECT_EQ(tableRows(kReaderTable).at(1), u"六年级(3)班|李思|2|0|0|0"_s);

    // Changing the card of a reader who holds a book is refused (1). So is taking a card already
    // in use, and naming a card that does not exist. Naming a reader with nothing to change is a
    // usage error (2).
    const struct
    {
        QStringList arguments;
        int status;
    } refusals[] = {
        {{u"edit-reader"_s, u"1"_s, u"--card"_s, u"9"_s}, 1}, // holds a book
        {{u"edit-reader"_s, u"2"_s, u"--card"_s, u"3"_s}, 1}, // taken
        {{u"edit-reader"_s, u"99"_s, u"--name"_s, u"某"_s}, 1},
        {{u"edit-reader"_s, u"2"_s}, 2},
    };
    for (const auto &r : refusals)
        EXPECT_EQ(command(r.arguments).status, r.status) << r.arguments.join(u' ').toStdString();

    // Restore: the backup made now comes back after further changes.
    const QString backup = makeBackup(session, clock);
    ASSERT_FALSE(backup.isEmpty());
    // A fifth reader added after the backup; the restore must undo it.
    addReader(u"新班"_s, u"新人"_s, u"5"_s);
    const Outcome restored = command({u"restore"_s, backup});
    ASSERT_EQ(restored.status, 0) << restored.err.toStdString();
    // Before replacing the file, the restore reports what it will undo since the backup: here one
    // added reader and nothing else.
    EXPECT_TRUE(restored.err.contains(u"恢复将撤销备份之后的：借书 0 次，还书 0 次，"
                                      u"导入或添加的图书 0 本、读者 1 人。"_s))
        << restored.err.toStdString();
    // The file was replaced under this connection: the window's would be
    // reopened by the restore itself.
    session.close();
    // The reopen is expected to return an empty list.
    ASSERT_EQ(session.openLibrary(), QStringList());
    // Back to the four readers of the backup; the fifth is gone.
    EXPECT_EQ(tableRows(kReaderTable).size(), 4);
    // The restore also backed up the library it replaced, so there are two backups.
    EXPECT_EQ(listBackups(folder.path()).size(), 2); // the library before the restore too

    ASSERT_TRUE(test::writeFileBytes(folder.file(u"x.sdb"_s), "no database"));
    // A file that is not a database is refused with 3, and the message says the library is
    // unchanged. A missing file is a usage error (2).
    const Outcome refused = command({u"restore"_s, folder.file(u"x.sdb"_s)});
    EXPECT_EQ(refused.status, 3);
    EXPECT_TRUE(refused.err.contains(u"数据库未作任何改变"_s));
    EXPECT_EQ(command({u"restore"_s, folder.file(u"missing.sdb"_s)}).status, 2);
}

// The data page's clearing: a backup first, its path on standard output;
// the loans go with the readers' loan strings.
TEST_F(UpkeepCommands, ClearBacksUpThenEmptiesOneTable)
{
    // An unknown table name is a usage error.
    EXPECT_EQ(command({u"clear"_s, u"everything"_s}).status, 2);
    const Outcome cleared = command({u"clear"_s, u"loans"_s});
    ASSERT_EQ(cleared.status, 0) << cleared.err.toStdString();
    const QStringList backups = listBackups(folder.path());
    ASSERT_EQ(backups.size(), 1);
    // Standard output holds only the backup's absolute path and a newline; the counts go to
    // standard error.
    EXPECT_EQ(cleared.out, QFileInfo(backups.at(0)).absoluteFilePath() + u'\n');
    EXPECT_TRUE(cleared.err.startsWith(u"已清空借出数据，删除的借出记录行数：1"_s));
    EXPECT_TRUE(tableRows(kLentTable).isEmpty());
    // Clearing loans also resets 张三's loan strings to 0|0|0, the form of a reader with no loans.
    // The book table keeps its one row.
    EXPECT_EQ(tableRows(kReaderTable).at(0), u"三年级1班|张三|1|0|0|0"_s);
    EXPECT_EQ(tableRows(kBookTable).size(), 1);
}

TEST_F(UpkeepCommands, AddBookTakesOneOptionPerColumn)
{
    // One option per column, in the order the sixteen columns appear in the stored row below.
    const QStringList options = {u"--barcode"_s,      u"B1"_s,
                                 u"--number"_s,       u"A9"_s,
                                 u"--class-number"_s, u"I24"_s,
                                 u"--category"_s,     u"小说"_s,
                                 u"--copy"_s,         u"2"_s,
                                 u"--title"_s,        u"西游记"_s,
                                 u"--author"_s,       u"吴承恩"_s,
                                 u"--publisher"_s,    u"人民文学"_s,
                                 u"--pages"_s,        u"300"_s,
                                 u"--format"_s,       u"32开"_s,
                                 u"--edition-date"_s, u"2010"_s,
                                 u"--edition"_s,      u"3"_s,
                                 u"--price"_s,        u"25.00"_s,
                                 u"--shelf"_s,        u"文学"_s,
                                 u"--received"_s,     u"2016年3月1日"_s,
                                 u"--lent-flag"_s,    u"否"_s};
    const Outcome added = command(QStringList{u"add-book"_s} + options);
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    EXPECT_EQ(
        tableRows(kBookTable).constLast(),
        u"B1|A9|I24|小说|2|西游记|吴承恩|人民文学|300|32开|2010|3|25.00|文学|2016年3月1日|否"_s);

    // No --number is a usage error (2). Number 0, a title with a comma and a number already taken
    // are refused (1). --allow-duplicate lets A1 in a second time.
    const struct
    {
        QStringList arguments;
        int status;
    } cases[] = {
        {{u"add-book"_s, u"--title"_s, u"无编号"_s}, 2},
        {{u"add-book"_s, u"--number"_s, u"0"_s}, 1},
        {{u"add-book"_s, u"--number"_s, u"A8"_s, u"--title"_s, u"甲,乙"_s}, 1},
        {{u"add-book"_s, u"--number"_s, u"A1"_s}, 1}, // taken
        {{u"add-book"_s, u"--number"_s, u"A1"_s, u"--allow-duplicate"_s}, 0},
        // An ISBN with a wrong check digit: refused unless asked for.
        {{u"add-book"_s, u"--number"_s, u"A10"_s, u"--barcode"_s, u"978-7-5327-4862-5"_s}, 1},
        {{u"add-book"_s, u"--number"_s, u"A10"_s, u"--barcode"_s, u"978-7-5327-4862-5"_s,
          u"--allow-bad-isbn"_s},
         0},
        {{u"add-book"_s, u"--number"_s, u"A11"_s, u"--barcode"_s, u"7 02 000220 x"_s}, 0},
        {{u"add-book"_s, u"--number"_s, u"A12"_s, u"--barcode"_s, u"00-12345"_s}, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(command(c.arguments).status, c.status) << c.arguments.join(u' ').toStdString();
    const QStringList rows = tableRows(kBookTable);
    // A1, A9, the second A1, A10, A11 and A12; the refused cases added nothing.
    ASSERT_EQ(rows.size(), 6);
    // ISBNs are stored compact; a library's own barcode as it was typed.
    EXPECT_TRUE(rows.at(3).startsWith(u"9787532748625|A10|"_s)) << rows.at(3).toStdString();
    EXPECT_TRUE(rows.at(4).startsWith(u"702000220X|A11|"_s)) << rows.at(4).toStdString();
    EXPECT_TRUE(rows.at(5).startsWith(u"00-12345|A12|"_s)) << rows.at(5).toStdString();
}

} // namespace
