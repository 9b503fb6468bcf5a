#include "circulation/circulation.h"
#include "readers/readeredit.h"
#include "readers/schoolyear.h"
#include "reports/readingstats.h"
#include "store/schema.h"
#include "support/libraryfixture.h"

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// Two new school years over one school. Lendings of an earlier version
// (借阅报表 rows only) and of this one (through the lending desk) must each
// count for the pupil who made them, whatever the classes are called today.
class SchoolYearsStats : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        for (int i = 1; i <= 12; ++i)
            addBook(u"B%1"_s.arg(i), u"书%1"_s.arg(i));
        addReader(u"四年级1班"_s, u"张三"_s, u"1"_s);
        addReader(u"三年级1班"_s, u"李四"_s, u"2"_s);
        addReader(u"三年级1班"_s, u"张三"_s, u"3"_s); // the same name, a year below
        addReader(u"六年级1班"_s, u"王五"_s, u"4"_s); // graduates and leaves
        addReader(u"四年级2班"_s, u"赵六"_s, u"5"_s);

        // Spring 2015, written by an earlier version: no cards.
        legacyLending(u"B1"_s, u"四年级1班 张三"_s, u"2015年5月4日"_s);
        legacyLending(u"B2"_s, u"四年级1班 张三"_s, u"2015年5月4日"_s);
        legacyLending(u"B3"_s, u"三年级1班 李四"_s, u"2015年5月5日"_s);
        for (int i = 0; i < 3; ++i)
            legacyLending(u"B4"_s, u"三年级1班 张三"_s, u"2015年5月%1日"_s.arg(6 + i));
        legacyLending(u"B5"_s, u"六年级1班 王五"_s, u"2015年6月1日"_s);

        newSchoolYear(QDate(2015, 9, 1));
        // Card 3 is now "四年级1班 张三", the very text card 1 lent under.
        lend(QDate(2015, 10, 8), u"3"_s, u"B6"_s);
        lend(QDate(2015, 10, 8), u"5"_s, u"B7"_s);

        newSchoolYear(QDate(2016, 9, 1));
        ASSERT_TRUE(deleteGraduates(database).done);
        // New pupils: one of the same class and name as card 1 a year and a
        // half ago, and two of one class and name.
        addReader(u"四年级1班"_s, u"张三"_s, u"6"_s);
        addReader(u"四年级1班"_s, u"张三"_s, u"8"_s);
        addReader(u"三年级1班"_s, u"孙七"_s, u"7"_s);
        lend(QDate(2016, 10, 10), u"6"_s, u"B8"_s);
        lend(QDate(2016, 10, 10), u"8"_s, u"B9"_s);
        lend(QDate(2016, 10, 11), u"8"_s, u"B10"_s);
    }

    void legacyLending(const QString &book, const QString &borrower, const QString &day)
    {
        ASSERT_TRUE(database.execute(u"insert into 借阅报表 values('2015',?,'书',?,?,'')"_s,
                                     {book, borrower, day}));
    }

    void newSchoolYear(QDate day)
    {
        clock.set(QDateTime(day, QTime(8, 0)));
        const auto plan = planSchoolYear(database);
        ASSERT_TRUE(plan);
        const SchoolYearOutcome outcome = applySchoolYear(session, clock, *plan);
        ASSERT_TRUE(outcome.applied) << outcome.message.toStdString();
    }

    void lend(QDate day, const QString &card, const QString &book)
    {
        clock.set(QDateTime(day, QTime(10, 0)));
        Circulation circulation(database, dialogs, clock, view);
        circulation.lend(card, book);
        ASSERT_EQ(circulation.lastOutcome(), CirculationOutcome::Done)
            << circulation.lastMessage().toStdString();
    }

    ReadingStats stats(DateRange range)
    {
        std::optional<ReadingStats> counted = readingStats(database, range);
        EXPECT_TRUE(counted.has_value());
        return counted.value_or(ReadingStats{});
    }

    static QStringList readerLines(const ReadingStats &stats)
    {
        QStringList lines;
        for (const ReaderLendings &reader : stats.readers)
            lines << u"%1 %2 %3"_s.arg(reader.className, reader.name).arg(reader.lendings);
        return lines;
    }

    static QStringList idleCards(const ReadingStats &stats)
    {
        QStringList cards;
        for (const IdleReader &reader : stats.idle)
            cards << reader.cardNumber;
        return cards;
    }

    KeptCirculationView view;
};

TEST_F(SchoolYearsStats, EachLendingCountsForThePupilWhoMadeIt)
{
    const ReadingStats all = stats({QDate(2015, 1, 1), QDate(2016, 12, 31)});
    EXPECT_EQ(all.lendings, 12);
    EXPECT_EQ(readerLines(all),
              (QStringList{
                  u"五年级1班 张三 4"_s, // card 3: three lendings of 三年级1班, one of 四年级1班
                  u"四年级1班 张三 2"_s, // card 8
                  u"六年级1班 张三 2"_s, // card 1: two of 四年级1班
                  u"四年级1班 张三 1"_s, // card 6
                  u"五年级1班 李四 1"_s, u"六年级2班 赵六 1"_s,
                  u"毕业 王五 1"_s, // graduated and deleted: his class of today
              }));
    QStringList classes;
    for (const ClassLendings &entry : all.classes)
        classes << u"%1 %2 %3 %4"_s.arg(entry.className)
                       .arg(entry.lendings)
                       .arg(entry.borrowers)
                       .arg(entry.readers);
    EXPECT_EQ(classes,
              (QStringList{u"三年级1班 0 0 1"_s, u"四年级1班 3 2 2"_s, u"五年级1班 5 2 2"_s,
                           u"六年级1班 2 1 1"_s, u"六年级2班 1 1 1"_s, u"毕业 1 1 0"_s}));
    EXPECT_EQ(idleCards(all), QStringList{u"7"_s});

    // One term of the first year: the same pupils, under today's classes.
    const ReadingStats spring = stats({QDate(2015, 3, 1), QDate(2015, 8, 31)});
    EXPECT_EQ(readerLines(spring),
              (QStringList{u"五年级1班 张三 3"_s, u"六年级1班 张三 2"_s, u"五年级1班 李四 1"_s,
                           u"毕业 王五 1"_s}));
    EXPECT_EQ(idleCards(spring), (QStringList{u"7"_s, u"6"_s, u"8"_s, u"5"_s}));

    // The yearly report keeps the texts of the days of lending.
    QStringList borrowers;
    for (const QString &row : tableRows(kReportTable))
        borrowers << row.section(u'|', 3, 3);
    EXPECT_EQ(borrowers.first(), u"四年级1班 张三"_s);
    EXPECT_EQ(borrowers.at(7), u"四年级1班 张三"_s); // card 3's lending of October 2015
}

// A pupil given another class and card by hand keeps the lendings made
// under the old ones.
TEST_F(SchoolYearsStats, ANewCardAndClassKeepTheReadersLendings)
{
    const ReaderEditOutcome edited =
        editReader(database, u"8"_s, u"四年级3班"_s, u"张三"_s, u"88"_s);
    // Card 8 holds two books: its card cannot change until they are back.
    ASSERT_EQ(edited.result, ReaderEditResult::HoldsBooks);
    Circulation circulation(database, dialogs, clock, view);
    for (const QString &book : {u"B9"_s, u"B10"_s})
        ASSERT_EQ(circulation.returnFrom(u"8"_s, book), CirculationOutcome::Done);
    ASSERT_EQ(editReader(database, u"8"_s, u"四年级3班"_s, u"张三"_s, u"88"_s).result,
              ReaderEditResult::Changed);

    const ReadingStats all = stats({QDate(2015, 1, 1), QDate(2016, 12, 31)});
    EXPECT_TRUE(readerLines(all).contains(u"四年级3班 张三 2"_s))
        << readerLines(all).join(u", "_s).toStdString();
    EXPECT_TRUE(readerLines(all).contains(u"四年级1班 张三 1"_s));
    EXPECT_FALSE(idleCards(all).contains(u"88"_s));
}

} // namespace
