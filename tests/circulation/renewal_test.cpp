// Renewing a loan: the new due date, what the tables keep, and each refusal.
#include "circulation/lendingrules.h"
#include "circulation/renewal.h"
#include "circulation/reservations.h"
#include "circulationfixture.h"
#include "reports/readingstats.h"
#include "store/owntables.h"
#include "store/renewalstable.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// Fixture in which every test starts with A00001 lent to card 201409001 under a five-day period.
class RenewalTest : public test::CirculationFixture
{
protected:
    void SetUp() override
    {
        CirculationFixture::SetUp();
        circulation.lend(u"201409001"_s, u"A00001"_s); // on 21 March, due 26 March
        ASSERT_EQ(circulation.lastOutcome(), CirculationOutcome::Done);
    }
    // Moves the clock to 09:00 on the given day of 2016.
    void setDay(int month, int day) { clock.set(QDateTime(QDate(2016, month, day), QTime(9, 0))); }
};

TEST_F(RenewalTest, ARenewalDatesTheLoanAnewWithoutASecondLending)
{
    setDay(3, 24);
    EXPECT_EQ(circulation.renewFrom(u"201409001"_s, u"A00001"_s), CirculationOutcome::Done)
        << circulation.lastMessage().toStdString();
    ASSERT_EQ(view.rows.size(), 1);
    // A renewal on 24 March resets the shown lending date to that day, so the due date becomes 24
    // + 5 = 29 March.
    EXPECT_EQ(view.rows[0].lendingDate, u"2016年3月24日"_s);
    EXPECT_EQ(view.rows[0].dueDate, u"2016年3月29日"_s);
    EXPECT_EQ(view.rows[0].renewals, 1);
    EXPECT_TRUE(view.availability.contains(u"续借成功！应还日期：2016-03-29"_s));
    // An earlier version reads the loan strings alone: lent on the renewal day.
    EXPECT_EQ(tableRows(kReaderTable).constFirst(),
              u"初一(3)班|张 三|201409001|A00001||2016年3月24日||红楼梦|"_s);
    // The lending is counted once, by the date it was made.
    EXPECT_EQ(tableRows(kReportTable),
              QStringList{u"2016|A00001|红楼梦|初一(3)班 张 三|2016年3月21日|"_s});
    EXPECT_EQ(tableRows(kLendingReadersTable).size(), 1);
    // The renewal row keeps the book, the card, the original lending date, the renewal date, the
    // new due date and the running count. Its last column stays empty until the return.
    EXPECT_EQ(tableRows(kRenewalsTable),
              QStringList{u"A00001|201409001|2016年3月21日|2016年3月24日|2016年3月29日|1|"_s});
    // Over March, the statistics count the lending and its renewal separately.
    const std::optional<ReadingStats> stats =
        readingStats(database, {QDate(2016, 3, 1), QDate(2016, 3, 31)});
    ASSERT_TRUE(stats.has_value());
    EXPECT_EQ(stats->lendings, 1);
    EXPECT_EQ(stats->renewals, 1);

    // A second renewal, allowed by the rules, still names the first lending.
    ASSERT_TRUE(saveLendingRules(database, LendingRules{5, 0, true, 60, 2, 3}));
    setDay(3, 28);
    EXPECT_EQ(circulation.renewFrom(u"201409001"_s, u"A00001"_s), CirculationOutcome::Done);
    EXPECT_EQ(view.rows[0].renewals, 2);
    // The new due date counts again from the renewal day: 28 March + 5 = 2 April.
    EXPECT_EQ(view.rows[0].dueDate, u"2016年4月2日"_s);
    EXPECT_EQ(tableRows(kRenewalsTable).constLast(),
              u"A00001|201409001|2016年3月21日|2016年3月28日|2016年4月2日|2|"_s);

    // The return closes the one report row; a new lending starts at no
    // renewals, even one made the same day by the same reader.
    EXPECT_EQ(circulation.returnFrom(u"201409001"_s, u"A00001"_s), CirculationOutcome::Done);
    // The return writes its date into the last column of the report row and of the latest renewal
    // row.
    EXPECT_EQ(tableRows(kReportTable),
              QStringList{u"2016|A00001|红楼梦|初一(3)班 张 三|2016年3月21日|2016年3月28日"_s});
    EXPECT_EQ(tableRows(kRenewalsTable).constLast(),
              u"A00001|201409001|2016年3月21日|2016年3月28日|2016年4月2日|2|2016年3月28日"_s);
    // The closed renewal row names the 21 March lending, so it is not counted against this new
    // loan.
    circulation.lend(u"201409001"_s, u"A00001"_s);
    ASSERT_EQ(view.rows.size(), 1);
    EXPECT_EQ(view.rows[0].renewals, 0);
}

TEST_F(RenewalTest, EachRefusalNamesItsReasonAndChangesNothing)
{
    // This loan gives the "another's loan" case something to refuse. The same card later makes the
    // reservation.
    circulation.lend(u"201409002"_s, u"A00002"_s);
    // All cases use the same loan, due 26 March, or refer to a loan or card the reader lacks. A
    // case written as {} uses default-constructed rules.
    const struct
    {
        const char *name;
        LendingRules rules;
        QDate day;
        QString card;
        QString book;
        bool reserveFirst; // another reader reserves 红楼梦 first
        QString message;
    } cases[] = {
        {"no renewals",
         {5, 0, true, 60, 0, 3},
         {2016, 3, 24},
         u"201409001"_s,
         u"A00001"_s,
         false,
         u"按规定图书不能续借！"_s},
        {"overdue blocks",
         {5, 0, false, 60, 1, 3},
         {2016, 3, 28},
         u"201409001"_s,
         u"A00001"_s,
         false,
         u"该图书已超期，按规定须先还书，不能续借！"_s},
        {"reserved",
         {5, 0, true, 60, 1, 3},
         {2016, 3, 24},
         u"201409001"_s,
         u"A00001"_s,
         true,
         u"该书已有其他读者预约，不能续借，请按期归还！"_s},
        {"another's loan",
         {},
         {2016, 3, 24},
         u"201409001"_s,
         u"A00002"_s,
         false,
         u"该读者没有借阅此图书：A00002"_s},
        {"unknown card", {}, {2016, 3, 24}, u"999"_s, u"A00001"_s, false, u"无该借书证号"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(saveLendingRules(database, c.rules));
        clock.set(QDateTime(c.day, QTime(9, 0)));
        if (c.reserveFirst) {
            const ReservationOutcome reserved =
                Reservations(database, clock).reserve(u"201409002"_s, u"A00001"_s);
            ASSERT_EQ(reserved.result, ReservationResult::Done) << reserved.message.toStdString();
        }
        // The snapshot is taken after the reservation, so only writes made by the renewal would
        // show as a difference.
        const QStringList before = allTables();
        dialogs.clear();
        EXPECT_EQ(circulation.renewFrom(c.card, c.book), CirculationOutcome::Refused);
        EXPECT_EQ(circulation.lastMessage(), c.message);
        EXPECT_EQ(allTables(), before);
        EXPECT_FALSE(database.inTransaction());
        // The reservation is cancelled so that it cannot refuse the cases that follow.
        if (c.reserveFirst)
            Reservations(database, clock).cancel(u"201409002"_s, u"A00001"_s);
    }
    // Overdue, but overdue readers may borrow: the renewal goes through.
    ASSERT_TRUE(saveLendingRules(database, LendingRules{5, 0, true, 60, 1, 3}));
    // With the third rule value true, the renewal on 28 March goes through even though the loan is
    // two days overdue.
    setDay(3, 28);
    EXPECT_EQ(circulation.renewFrom(u"201409001"_s, u"A00001"_s), CirculationOutcome::Done);
    // And once used up, the renewal is refused.
    EXPECT_EQ(circulation.renewFrom(u"201409001"_s, u"A00001"_s), CirculationOutcome::Refused);
    // These rules allow one renewal, so the second attempt is refused, and the message states both
    // counts.
    EXPECT_EQ(circulation.lastMessage(),
              u"该图书已续借 1 次，按规定每次借阅最多续借 1 次，不能再续借！"_s);
}

TEST_F(RenewalTest, TheSelectedRowOfTheShownListIsRenewed)
{
    circulation.lend(u"201409001"_s, u"A00002"_s);
    setDay(3, 24);
    circulation.showReaderLoans(u"201409001"_s);
    // A row index of -1 means no row is selected. With no book number given and two loans held,
    // nothing can be picked, so only the message results.
    EXPECT_EQ(circulation.renewSelected(u"201409001"_s, -1), CirculationFocus::None);
    EXPECT_EQ(circulation.lastMessage(), u"未选择书本"_s);
    // Row 1 is A00002, the second loan in the reader's strings. Only that row's count and lending
    // date change.
    circulation.renewSelected(u"201409001"_s, 1);
    EXPECT_EQ(circulation.lastOutcome(), CirculationOutcome::Done);
    ASSERT_EQ(view.rows.size(), 2);
    EXPECT_EQ(view.rows[0].renewals, 0);
    EXPECT_EQ(view.rows[1].bookNumber, u"A00002"_s);
    EXPECT_EQ(view.rows[1].renewals, 1);
    EXPECT_EQ(view.rows[1].lendingDate, u"2016年3月24日"_s);

    // None selected: the book in the book box, else the reader's only loan.
    setDay(3, 25);
    circulation.renewSelected(u"201409001"_s, -1, u"A00001"_s);
    EXPECT_EQ(circulation.lastOutcome(), CirculationOutcome::Done);
    EXPECT_EQ(view.rows[0].bookNumber, u"A00001"_s);
    EXPECT_EQ(view.rows[0].renewals, 1);
    // A00003 is the only loan of 201409002, so -1 without a book number renews it.
    circulation.lend(u"201409002"_s, u"A00003"_s);
    circulation.renewSelected(u"201409002"_s, -1);
    EXPECT_EQ(circulation.lastOutcome(), CirculationOutcome::Done);
    ASSERT_EQ(view.rows.size(), 1);
    EXPECT_EQ(view.rows[0].renewals, 1);
}

TEST_F(RenewalTest, AFailedWriteLeavesTheLoanAsItWas)
{
    setDay(3, 24);
    // The renewals table is created beforehand so that a fault can be set on inserts into it.
    ASSERT_TRUE(ensureOwnTable(database, kRenewalsTable));
    expectEachFaultChangesNothing(
        {{u"UPDATE"_s, kReaderTable, u"更新读者数据失败"_s},
         {u"INSERT"_s, kRenewalsTable, u"记录续借失败，请重新尝试续借！"_s}},
        [&] { circulation.renewFrom(u"201409001"_s, u"A00001"_s); });
    // No failed attempt leaves a renewal row behind.
    EXPECT_EQ(tableRows(kRenewalsTable), QStringList());
}

} // namespace
} // namespace songtao
