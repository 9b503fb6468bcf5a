/*
 * Checks the overdue-loans report against a register whose pupils keep their loans as '|'-joined
 * book numbers, lending dates and titles. overdueLoans reads the register for a given day and
 * returns an optional list, and overdueFields, overdueClasses, overdueTotals and overdueOfClass
 * all take that list, so each test unwraps it first. One test compares the list with the
 * circulation desk's own overdue flag, card by card, under several saved loan periods. Another
 * checks that a missing register gives no list at all, and the last that classes come out in
 * school-year order.
 */
#include "circulation/circulation.h"
#include "circulation/lendingrules.h"
#include "reports/overdue.h"
#include "support/libraryfixture.h"

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// Today is 21 March 2016; the default loan period is five days, so a loan
// of 16 March is due today (not overdue) and one of 15 March is a day late.
class OverdueTest : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        // Card 1's A1 is due 15 March and is six days late; A2 is due 23 March and must not be
        // listed.
        addReader(u"初一(3)班"_s, u"张三"_s, u"1"_s, u"A1|A2|"_s, u"2016年3月10日|2016年3月18日|"_s,
                  u"红楼梦|西游记|"_s);
        // Stored out of date order: the list orders a pupil's loans by date.
        addReader(u"初一(3)班"_s, u"李四"_s, u"2"_s, u"A3|A4|"_s, u"2016年3月1日|2016年2月1日|"_s,
                  u"水浒传|三国演义|"_s);
        addReader(u"初二 (1)班"_s, u"王五"_s, u"3"_s, u"A5|A6|"_s,
                  u"2016年3月16日|2016年3月15日|"_s, u"论语|孟子|"_s);
        // A8's date 不详 cannot be read, so only A7 is expected; having no class, this pupil sorts
        // after every named class.
        addReader(u""_s, u"赵六"_s, u"4"_s, u"A7|A8|"_s, u"2016年1月5日|不详|"_s, u"诗经|楚辞|"_s);
        // No loans at all: no row, and no part of the readers total.
        addReader(u"初一(3)班"_s, u"陈七"_s, u"5"_s);
        // A pupil named like another: told apart by the card.
        addReader(u"初一(3)班"_s, u"张三"_s, u"6"_s, u"A9|"_s, u"2015年12月31日|"_s, u"史记|"_s);
    }
};

TEST_F(OverdueTest, ListsEveryLateLoanByClassNameAndDate)
{
    // Lateness is measured from the fixture clock's day, not from the system date.
    const auto loans = overdueLoans(database, clock.now().date());
    ASSERT_TRUE(loans.has_value());
    QList<QStringList> fields;
    for (const OverdueLoan &loan : *loans)
        fields << overdueFields(loan);
    // Each row holds class, name, card, book, title, lending day, due day and days late. For card
    // 6: lent 2015-12-31, due 2016-01-05, then 26 + 29 + 21 = 76 days to 21 March.
    EXPECT_EQ(fields,
              (QList<QStringList>{
                  {u"初一(3)班"_s, u"张三"_s, u"6"_s, u"A9"_s, u"史记"_s, u"2015-12-31"_s,
                   u"2016-01-05"_s, u"76"_s, u"0"_s},
                  {u"初一(3)班"_s, u"张三"_s, u"1"_s, u"A1"_s, u"红楼梦"_s, u"2016-03-10"_s,
                   u"2016-03-15"_s, u"6"_s, u"0"_s},
                  {u"初一(3)班"_s, u"李四"_s, u"2"_s, u"A4"_s, u"三国演义"_s, u"2016-02-01"_s,
                   u"2016-02-06"_s, u"44"_s, u"0"_s},
                  {u"初一(3)班"_s, u"李四"_s, u"2"_s, u"A3"_s, u"水浒传"_s, u"2016-03-01"_s,
                   u"2016-03-06"_s, u"15"_s, u"0"_s},
                  {u"初二 (1)班"_s, u"王五"_s, u"3"_s, u"A6"_s, u"孟子"_s, u"2016-03-15"_s,
                   u"2016-03-20"_s, u"1"_s, u"0"_s},
                  // Pupils without a class last.
                  {u""_s, u"赵六"_s, u"4"_s, u"A7"_s, u"诗经"_s, u"2016-01-05"_s, u"2016-01-10"_s,
                   u"71"_s, u"0"_s},
              }));
    // Each class with a late loan appears once, and the empty class comes last.
    EXPECT_EQ(overdueClasses(*loans), (QStringList{u"初一(3)班"_s, u"初二 (1)班"_s, u""_s}));
    const OverdueTotals school = overdueTotals(*loans);
    EXPECT_EQ(school.books, 6);
    // Readers are counted by card: 6, 1, 2, 3 and 4. The two pupils named 张三 make two readers, and
    // card 5 has nothing late.
    EXPECT_EQ(school.readers, 5);
    const QList<OverdueLoan> class3 = overdueOfClass(*loans, u"初一(3)班"_s);
    EXPECT_EQ(class3.size(), 4);
    // The four loans of the class belong to cards 6, 1 and 2, hence three readers.
    EXPECT_EQ(overdueTotals(class3).readers, 3);
    EXPECT_EQ(overdueOfClass(*loans, {}).size(), 1); // 赵六, of no class
}

// The list and the loan enquiry agree loan for loan, under any loan period.
TEST_F(OverdueTest, AgreesWithTheEnquiryUnderTheSchoolsLoanPeriod)
{
    // Each period is saved to the database before overdueLoans runs, so the list must use the
    // saved period and not the five-day default.
    for (const int period : {5, 1, 14, 60}) {
        SCOPED_TRACE(period);
        LendingRules rules;
        rules.loanPeriodDays = period;
        ASSERT_TRUE(saveLendingRules(database, rules));
        const auto loans = overdueLoans(database, clock.now().date());
        ASSERT_TRUE(loans.has_value());
        // Card 5 is included: its empty enquiry must match an empty share of the list.
        for (const QString &card : {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s}) {
            KeptCirculationView view;
            // A fresh view for each card, so rows of the previous enquiry cannot mix in.
            Circulation(database, dialogs, clock, view).showReaderLoans(card);
            QStringList enquiry, listed;
            for (const LoanRow &row : view.rows)
                if (isOverdue(row))
                    enquiry << row.bookNumber;
            for (const OverdueLoan &loan : *loans)
                if (loan.cardNumber == card)
                    listed << loan.bookNumber;
            // Both sides are sorted because the report and the enquiry may order loans
            // differently. Only the set of book numbers must agree.
            enquiry.sort();
            listed.sort();
            EXPECT_EQ(listed, enquiry) << card.toStdString();
        }
    }
}

// With the register gone the read fails. An empty optional must come back, not an empty list that
// would read as nothing overdue.
TEST_F(OverdueTest, AnUnreadableRegisterIsNoEmptyList)
{
    ASSERT_TRUE(database.execute(u"drop table 读者数据"_s));
    EXPECT_FALSE(overdueLoans(database, clock.now().date()).has_value());
}

using OverdueClassOrder = test::LibraryFixture;

// A bare fixture, so these five readers are the only ones.
TEST_F(OverdueClassOrder, ClassesComeInSchoolYearOrder)
{
    // Each card number is the class name, keeping the cards distinct. All of them lent on
    // 2016-01-05, so every class has a late loan.
    for (const QString &className :
         {u"初三1班"_s, u"初一(10)班"_s, u"初一(3)班"_s, u"六年级2班"_s, u"六年级10班"_s})
        addReader(className, u"甲"_s, className, u"A1|"_s, u"2016年1月5日|"_s, u"诗经|"_s);
    const auto loans = overdueLoans(database, clock.now().date());
    ASSERT_TRUE(loans.has_value());
    // Primary grades (六年级) come before junior grades (初一, then 初三). Class numbers are compared as
    // numbers, so 2 precedes 10 and (3) precedes (10), unlike plain text order.
    EXPECT_EQ(overdueClasses(*loans),
              (QStringList{u"六年级2班"_s, u"六年级10班"_s, u"初一(3)班"_s, u"初一(10)班"_s,
                           u"初三1班"_s}));
}

} // namespace
