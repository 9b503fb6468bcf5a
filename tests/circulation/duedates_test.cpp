// A due date is fixed when the book is lent: a change of the loan period
// moves no loan already out, and every list shows the same date.
#include "catalogue/titleindex.h"
#include "circulation/duedates.h"
#include "circulation/lendingrules.h"
#include "circulationfixture.h"
#include "reports/overdue.h"
#include "store/duedatestable.h"

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class DueDatesTest : public test::CirculationFixture
{
protected:
    void setPeriod(int days)
    {
        LendingRules rules = readLendingRules(database);
        rules.loanPeriodDays = days;
        ASSERT_TRUE(saveLendingRules(database, rules));
    }

    // The due date of each book the reader holds, as the counter lists it.
    QHash<QString, QString> counterDueDates(const QString &card)
    {
        circulation.showReaderLoans(card);
        QHash<QString, QString> due;
        for (const LoanRow &row : view.rows)
            due.insert(row.bookNumber, row.dueDate);
        return due;
    }

    QString searchDueDate(const QString &bookNumber)
    {
        const std::shared_ptr<const TitleIndex> index = TitleIndex::read(database);
        for (int i = 0; i < index->size(); ++i)
            if (index->book(i).bookNumber == bookNumber)
                return index->whereabouts(i).dueDate;
        return u"not found"_s;
    }
};

TEST_F(DueDatesTest, ARuleChangeAppliesToLaterLendingsOnly)
{
    // A00001 was lent by an earlier version (no due-date table), A00002 by
    // this one, both under the five days then in force.
    circulation.lend(u"201409001"_s, u"A00001"_s);
    ASSERT_TRUE(database.execute(u"drop table 借出期限"_s));
    clock.advanceSeconds(86400);
    circulation.lend(u"201409001"_s, u"A00002"_s);
    ASSERT_TRUE(database.tableExists(kDueDatesTable));

    setPeriod(14);
    clock.advanceSeconds(86400);
    circulation.lend(u"201409002"_s, u"A00003"_s);

    const QHash<QString, QString> expected{{u"A00001"_s, u"2016年3月26日"_s},
                                           {u"A00002"_s, u"2016年3月27日"_s},
                                           {u"A00003"_s, u"2016年4月6日"_s}};
    QHash<QString, QString> counter = counterDueDates(u"201409001"_s);
    counter.insert(counterDueDates(u"201409002"_s));
    EXPECT_EQ(counter, expected);
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(searchDueDate(it.key()), it.value()) << it.key().toStdString();

    // The overdue list counts from the same dates: on 3月28日 the two
    // five-day loans are late, the fourteen-day one is not.
    const std::optional<QList<OverdueLoan>> overdue = overdueLoans(database, QDate(2016, 3, 28));
    ASSERT_TRUE(overdue);
    QStringList late;
    for (const OverdueLoan &loan : *overdue)
        late << loan.bookNumber + u':' + QString::number(loan.daysOverdue);
    EXPECT_EQ(late, (QStringList{u"A00001:2"_s, u"A00002:1"_s}));

    // Shortening the period again moves nothing either.
    setPeriod(3);
    EXPECT_EQ(counterDueDates(u"201409002"_s),
              (QHash<QString, QString>{{u"A00003"_s, u"2016年4月6日"_s}}));
}

TEST_F(DueDatesTest, AReturnReleasesTheDateAndALaterLoanGetsItsOwn)
{
    circulation.lend(u"201409001"_s, u"A00001"_s);
    setPeriod(14);
    QString holder;
    ASSERT_EQ(circulation.returnBook(u"A00001"_s, holder), CirculationOutcome::Done);
    EXPECT_TRUE(DueDatesTable(database).all()->isEmpty());

    circulation.lend(u"201409002"_s, u"A00001"_s);
    EXPECT_EQ(counterDueDates(u"201409002"_s),
              (QHash<QString, QString>{{u"A00001"_s, u"2016年4月4日"_s}}));
}

TEST_F(DueDatesTest, ARowLeftByAnotherLoanIsNotTakenForThisOne)
{
    // An earlier version returned A00001 and lent it to 201409002 without
    // touching 借出期限: the row left names the other reader and lending.
    circulation.lend(u"201409001"_s, u"A00001"_s);
    ASSERT_TRUE(
        database.execute(u"update 借出期限 set 借书证号='201409002', 应还日期='2000年1月1日'"_s));
    setPeriod(7);
    EXPECT_EQ(counterDueDates(u"201409001"_s),
              (QHash<QString, QString>{{u"A00001"_s, u"2016年3月26日"_s}}));
}

} // namespace
