/*
 * Tests the new-school-year promotion from class-name suggestion to applied renames, plus deleting
 * graduates and editing a single reader. suggestNextClass maps one class name to next year's;
 * planSchoolYear turns the register into one ClassMove per class with reader and book counts;
 * applySchoolYear takes such a plan, backs up the file, renames every class in one transaction and
 * records each rename with a batch number and the fixture clock's day. A plan must reflect the
 * register's current classes: one made before another promotion is refused as stale.
 * SchoolYearTest seeds six readers in four classes, two of them holding books, and one report row.
 */
#include "maintenance/backups.h"
#include "readers/readeredit.h"
#include "readers/schoolyear.h"
#include "store/classrenamestable.h"
#include "store/schema.h"
#include "support/libraryfixture.h"

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

// Lets GoogleTest print QString values in failure messages as quoted UTF-8 text.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

TEST(ClassSuggestion, FollowsTheUsualClassNames)
{
    // Grades 一 to 九年级, 初一 to 初三 and 高一 to 高三 advance by one and keep the class number in either
    // bracket form; the last grade of each stage goes to 毕业, which stays put. Anything else is
    // returned unchanged with recognised false.
    const struct
    {
        QString from;
        QString to;
        bool recognised;
    } cases[] = {
        {u"三年级1班"_s, u"四年级1班"_s, true},
        {u"一年级"_s, u"二年级"_s, true},
        {u"五年级(2)班"_s, u"六年级(2)班"_s, true},
        {u"六年级3班"_s, u"毕业"_s, true},
        {u"七年级(1)班"_s, u"八年级(1)班"_s, true},
        {u"八年级（4）班"_s, u"九年级（4）班"_s, true},
        {u"九年级2班"_s, u"毕业"_s, true},
        {u"初一(3)班"_s, u"初二(3)班"_s, true},
        {u"初二1班"_s, u"初三1班"_s, true},
        {u"初三(2)班"_s, u"毕业"_s, true},
        {u"高一3班"_s, u"高二3班"_s, true},
        {u"高二"_s, u"高三"_s, true},
        {u"高三(10)班"_s, u"毕业"_s, true},
        {u"毕业"_s, u"毕业"_s, true},
        // Kept as they are, and flagged for the librarian.
        {u"教师"_s, u"教师"_s, false},
        {u"2014级3班"_s, u"2014级3班"_s, false},
        {u"十年级"_s, u"十年级"_s, false},
        {u"初"_s, u"初"_s, false},
        {u"高四1班"_s, u"高四1班"_s, false},
        {u"年级"_s, u"年级"_s, false},
        {u""_s, u""_s, false},
    };
    for (const auto &c : cases) {
        const ClassSuggestion suggestion = suggestNextClass(c.from);
        EXPECT_EQ(suggestion.next, c.to) << c.from.toStdString();
        EXPECT_EQ(suggestion.recognised, c.recognised) << c.from.toStdString();
    }
}

class SchoolYearTest : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        // Cards 1 to 6 in this order; only 乙 ("A1|A2|") and 戊 ("A3|") hold books.
        addReader(u"一年级"_s, u"甲"_s, u"1"_s);
        addReader(u"二年级"_s, u"乙"_s, u"2"_s, u"A1|A2|"_s, u"d|d|"_s, u"t|t|"_s);
        addReader(u"一年级"_s, u"丙"_s, u"3"_s);
        addReader(u"六年级"_s, u"丁"_s, u"4"_s);
        addReader(u"六年级"_s, u"戊"_s, u"5"_s, u"A3|"_s, u"d|"_s, u"t|"_s);
        addReader(u"教师"_s, u"己"_s, u"6"_s);
        // A lending record naming the class of its day, which promotion must leave as it is.
        ASSERT_TRUE(database.execute(
            u"insert into 借阅报表 values('2016','A1','t','二年级 乙','2016年3月1日','')"_s));
    }
    // Readers with nothing out end in "|0|0|0"; dropping it leaves class|name|card for them.
    QStringList classes() { return tableRows(kReaderTable).replaceInStrings(u"|0|0|0"_s, u""_s); }
};

TEST_F(SchoolYearTest, ThePlanCountsReadersAndBooksOutPerClass)
{
    const auto plan = planSchoolYear(database);
    ASSERT_TRUE(plan);
    QStringList lines;
    for (const ClassMove &move : *plan)
        lines << u"%1>%2 %3 %4 %5"_s.arg(move.from, move.to)
                     .arg(move.readers)
                     .arg(move.booksOut)
                     .arg(move.recognised);
    // Worked counts: 一年级 holds 甲 and 丙, so 2 readers and 0 books; 二年级's one reader has "A1|A2|",
    // so 2 books; 六年级 has 2 readers and 1 book from 戊. The last number is recognised, printed as 1
    // or 0.
    EXPECT_EQ(lines,
              (QStringList{u"一年级>二年级 2 0 1"_s, u"二年级>三年级 1 2 1"_s,
                           u"六年级>毕业 2 1 1"_s, u"教师>教师 1 0 0"_s}));
}

// 一年级 becomes 二年级 while 二年级 becomes 三年级: renamed one after the
// other, the two would end up one class.
TEST_F(SchoolYearTest, ApplyingBacksUpThenRenamesAllClassesAtOnce)
{
    auto plan = *planSchoolYear(database);
    // Moves are applied as written in the plan, so an edited target replaces the suggestion.
    plan[3].to = u"教职工"_s; // changed by hand
    const SchoolYearOutcome outcome = applySchoolYear(session, clock, plan);
    ASSERT_TRUE(outcome.applied) << outcome.message.toStdString();
    EXPECT_EQ(listBackups(folder.path()), QStringList{outcome.backupPath});
    EXPECT_TRUE(outcome.message.contains(outcome.backupPath));
    // 甲 and 丙 reach 二年级 while 乙 leaves it for 三年级 without the two groups merging.
    EXPECT_EQ(classes(),
              (QStringList{u"二年级|甲|1"_s, u"三年级|乙|2|A1|A2||d|d||t|t|"_s, u"二年级|丙|3"_s,
                           u"毕业|丁|4"_s, u"毕业|戊|5|A3||d||t|"_s, u"教职工|己|6"_s}));
    // The history keeps the class of the day of lending; the renames are
    // recorded with their day.
    EXPECT_EQ(tableRows(kReportTable).at(0).section(u'|', 3, 3), u"二年级 乙"_s);
    // Each row is batch, old class, new class, and the clock's day.
    EXPECT_EQ(tableRows(kClassRenamesTable),
              (QStringList{u"1|一年级|二年级|2016年3月21日"_s, u"1|二年级|三年级|2016年3月21日"_s,
                           u"1|六年级|毕业|2016年3月21日"_s, u"1|教师|教职工|2016年3月21日"_s}));

    // Graduates holding books stay, and are named.
    ASSERT_TRUE(database.execute(u"insert into 借出数据 values('A3','5')"_s));
    // Only 毕业 readers with nothing out are deleted: 丁 goes, while 戊, holding A3, is kept and named
    // with her count.
    const GraduatesOutcome graduates = deleteGraduates(database);
    ASSERT_TRUE(graduates.done);
    EXPECT_EQ(graduates.deleted, 1);
    ASSERT_EQ(graduates.kept.size(), 1);
    EXPECT_EQ(graduates.kept.at(0).cardNumber, u"5"_s);
    EXPECT_TRUE(graduates.message.contains(u"戊（借书证号 5，未还 1 本）"_s));
    EXPECT_EQ(classes().size(), 5);
}

// Each new school year is one batch of renames, written with the renaming
// or not at all; the plan alone writes nothing.
TEST_F(SchoolYearTest, EachYearRecordsItsRenamesInTheSameTransaction)
{
    // Planning alone writes nothing, so on a file database the renames table is still absent.
    ASSERT_TRUE(planSchoolYear(database));
    // The file makes the table at its first write; the server's set-up made it.
    if (!database.isServer()) {
        EXPECT_FALSE(database.tableExists(kClassRenamesTable));
    }
    ASSERT_TRUE(applySchoolYear(session, clock, *planSchoolYear(database)).applied);
    // The second batch is numbered 2 and dated by the advanced clock. The first batch left three
    // rows, not four: 教师→教师 changes nothing and is not recorded, so mid(3) starts at the second
    // batch's two real renames.
    clock.set(QDateTime(QDate(2016, 9, 1), QTime(8, 0)));
    ASSERT_TRUE(applySchoolYear(session, clock, *planSchoolYear(database)).applied);
    const QStringList renames = tableRows(kClassRenamesTable);
    EXPECT_EQ(renames.mid(3),
              (QStringList{u"2|二年级|三年级|2016年9月1日"_s, u"2|三年级|四年级|2016年9月1日"_s}));

    const QStringList before = classes();
    // A failing insert into 班级变更 rolls the whole promotion back, so classes and rename history are
    // unchanged.
    failWrites(u"INSERT"_s, u"班级变更"_s);
    const SchoolYearOutcome failed = applySchoolYear(session, clock, *planSchoolYear(database));
    EXPECT_EQ(failed.result, SchoolYearResult::WriteFailed);
    EXPECT_EQ(classes(), before);
    EXPECT_EQ(tableRows(kClassRenamesTable), renames);
}

// A plan made before another promotion (a second window, a command) is
// refused under the write lock: applied on top, it would move every pupil
// a year too far.
TEST_F(SchoolYearTest, AStalePlanIsRefusedNotAppliedTwice)
{
    // Taken before the first promotion, so applying it afterwards would move everyone a second
    // year.
    const QList<ClassMove> shown = *planSchoolYear(database);
    ASSERT_TRUE(applySchoolYear(session, clock, *planSchoolYear(database)).applied);
    const QStringList once = classes();
    const SchoolYearOutcome twice = applySchoolYear(session, clock, shown);
    EXPECT_EQ(twice.result, SchoolYearResult::Stale);
    EXPECT_FALSE(twice.applied);
    EXPECT_EQ(
        twice.message,
        u"读者的班别在此期间已经改变（也许新学年已经升级过），班别未作改动。请重新查看新学年计划"_s);
    EXPECT_EQ(classes(), once);
    EXPECT_FALSE(database.inTransaction());
}

TEST_F(SchoolYearTest, AnEmptyNewClassChangesNothing)
{
    auto plan = *planSchoolYear(database);
    const QStringList before = classes();
    // A target of blanks only counts as empty and is refused before any backup is written.
    plan[0].to = u"  "_s;
    const SchoolYearOutcome outcome = applySchoolYear(session, clock, plan);
    EXPECT_FALSE(outcome.applied);
    EXPECT_EQ(outcome.message, u"新班别不能为空：原班别 一年级"_s);
    EXPECT_TRUE(listBackups(folder.path()).isEmpty());
    EXPECT_EQ(classes(), before);
}

TEST_F(SchoolYearTest, EditingAReaderFollowsTheLoanRules)
{
    // Card 6 shows as out only through this table, its loan string being "0"; B8 is out to card
    // "0".
    ASSERT_TRUE(
        database.execute(u"insert into 借出数据 values('B9','6')"_s)); // out by the table only
    ASSERT_TRUE(database.execute(u"insert into 借出数据 values('B8','0')"_s));
    // Class and name may change while books are out, but the card number may not, whether the
    // books show in the loan string (card 2) or only in the lent-out table (card 6); " 11 " is
    // trimmed to 11.
    const struct
    {
        const char *what;
        QString card, className, name, newCard;
        ReaderEditResult result;
    } cases[] = {
        {"class and name of a reader with books", u"2"_s, u"三年级"_s, u"乙二"_s, u"2"_s,
         ReaderEditResult::Changed},
        {"card of a reader with books", u"2"_s, u"三年级"_s, u"乙二"_s, u"22"_s,
         ReaderEditResult::HoldsBooks},
        {"card out by the lent-out table", u"6"_s, u"教师"_s, u"己"_s, u"66"_s,
         ReaderEditResult::HoldsBooks},
        {"card taken", u"1"_s, u"一年级"_s, u"甲"_s, u"3"_s, ReaderEditResult::CardNumberTaken},
        {"card 0", u"1"_s, u"一年级"_s, u"甲"_s, u"0"_s, ReaderEditResult::ZeroCardNumber},
        {"empty name", u"1"_s, u"一年级"_s, u" "_s, u"1"_s, ReaderEditResult::Incomplete},
        {"unknown", u"99"_s, u"一年级"_s, u"甲"_s, u"99"_s, ReaderEditResult::NoSuchReader},
        {"nothing new", u"1"_s, u"一年级"_s, u"甲"_s, u"1"_s, ReaderEditResult::Unchanged},
        {"new card", u"1"_s, u"二年级"_s, u"甲"_s, u" 11 "_s, ReaderEditResult::Changed},
    };
    for (const auto &c : cases) {
        const QStringList before = tableRows(kReaderTable);
        const ReaderEditOutcome outcome =
            editReader(database, c.card, c.className, c.name, c.newCard);
        EXPECT_EQ(outcome.result, c.result) << c.what;
        // Every outcome carries a message, and any result other than Changed leaves the table as
        // it was.
        EXPECT_FALSE(outcome.message.isEmpty()) << c.what;
        if (c.result != ReaderEditResult::Changed) {
            EXPECT_EQ(tableRows(kReaderTable), before) << c.what;
        }
    }
    EXPECT_EQ(classes(),
              (QStringList{u"二年级|甲|11"_s, u"三年级|乙二|2|A1|A2||d|d||t|t|"_s, u"一年级|丙|3"_s,
                           u"六年级|丁|4"_s, u"六年级|戊|5|A3||d||t|"_s, u"教师|己|6"_s}));
    // Edits never touch the lent-out rows, even the one for card 0.
    EXPECT_EQ(tableRows(kLentTable), (QStringList{u"B9|6"_s, u"B8|0"_s}));
}

} // namespace
